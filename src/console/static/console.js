// Mirelu 网页管理: the live overview, uploads and the calendar preview. Texts from the
// program are set with textContent only.
'use strict';

function csrfToken() {
  const m = document.querySelector('meta[name="csrf-token"]');
  return m ? m.content : '';
}

function minutesSecs(s) {
  s = Math.max(0, Math.floor(s));
  const m = Math.floor(s / 60), r = s % 60;
  return m + ' 分 ' + (r < 10 ? '0' : '') + r + ' 秒';
}

function formatSecs(s) {
  return '已播放 ' + minutesSecs(s);
}

function addCell(tr, label, text) {
  const td = tr.insertCell();
  td.dataset.label = label;
  td.textContent = text;
  return td;
}

// What plays in each zone, as the page first showed it (the zones' order).
function showZones(zones) {
  const card = document.getElementById('zones-card');
  const body = document.getElementById('zones');
  if (!card || !body) return;
  card.hidden = zones.length === 0;
  body.replaceChildren();
  for (const z of zones) {
    const np = z.nowPlaying;
    const tr = body.insertRow();
    if (np) tr.className = 'playing';
    addCell(tr, '分区', z.zone);
    addCell(tr, '任务', np ? (np.task || '手动播放') : '没有播放');
    addCell(tr, '内容', np ? itemName(np.item) : '');
    addCell(tr, '已播放', '').dataset.secs = np ? String(np.positionSecs) : '';
  }
}

function showRooms(rooms) {
  const card = document.getElementById('rooms-card');
  const body = document.getElementById('rooms');
  if (!card || !body) return;
  card.hidden = rooms.length === 0;
  body.replaceChildren();
  for (const r of rooms) {
    const tr = body.insertRow();
    tr.className = r.connected ? 'on' : 'off';
    addCell(tr, '房间', r.name);
    addCell(tr, '分区', r.zone || '未分区');
    addCell(tr, '状态', r.connected ? '已连接' : '未连接');
  }
}

// How long each zone's item has played, counted on between two answers.
function tickZones(since) {
  for (const td of document.querySelectorAll('#zones td[data-secs]')) {
    td.textContent = td.dataset.secs === '' ? ''
      : minutesSecs(Number(td.dataset.secs) + (Date.now() - since) / 1000);
  }
}

// A file shows by its name, a stream by its address.
function itemName(item) {
  if (!item || item.includes('://')) return item || '';
  return item.substring(Math.max(item.lastIndexOf('/'), item.lastIndexOf('\\')) + 1);
}

function rebuildTimeline(lines, now) {
  const box = document.getElementById('timeline');
  if (!box) return;
  box.replaceChildren();
  if (lines.length === 0) {
    const p = document.createElement('p');
    p.className = 'empty';
    p.textContent = '今天没有要开始或停止的任务。';
    box.appendChild(p);
    return;
  }
  const table = document.createElement('table');
  table.className = 'timeline';
  const head = table.createTHead().insertRow();
  for (const t of ['时间', '动作', '任务', '播放方式', '音量']) {
    const th = document.createElement('th');
    th.textContent = t;
    head.appendChild(th);
  }
  const body = table.createTBody();
  let marked = false;
  for (const l of lines) {
    const tr = body.insertRow();
    if (l.time < now) tr.className = 'past';
    else if (!marked) { tr.className = 'next'; marked = true; }
    tr.dataset.plan = l.line;
    for (const v of [l.time.substring(11), l.label, l.task || '', l.playMode || '',
                     l.volume === undefined ? '' : String(l.volume)]) {
      tr.insertCell().textContent = v;
    }
  }
  box.appendChild(table);
}

function startOverview() {
  let version = '';
  let dataVersion = '';
  let playing = null;
  let since = 0;
  let zonesSince = Date.now();
  const pos = document.getElementById('now-pos');
  if (pos && pos.dataset.secs && document.getElementById('now-item').textContent) {
    playing = Number(pos.dataset.secs);
    since = Date.now();
  }
  setInterval(() => {
    if (pos) pos.textContent = playing === null ? '' : formatSecs(playing + (Date.now() - since) / 1000);
    tickZones(zonesSince);
  }, 500);
  tickZones(zonesSince);
  const show = (s) => {
    const np = s.nowPlaying;
    document.getElementById('now-task').textContent = np ? (np.task || '手动播放') : '没有播放';
    document.getElementById('now-item').textContent = np ? itemName(np.item) : '';
    playing = np ? np.positionSecs : null;
    since = Date.now();
    showZones(s.zones || []);
    showRooms(s.rooms || []);
    zonesSince = Date.now();
    tickZones(zonesSince);
    document.getElementById('next-action').textContent = s.nextAction;
    document.getElementById('output').textContent = s.output;
    const emergency = document.getElementById('emergency');
    if (emergency) emergency.hidden = !s.emergency;
    document.getElementById('clock').textContent = s.time;
    document.getElementById('live').textContent = '● 实时';
    if (dataVersion !== '' && dataVersion !== s.dataVersion) {
      fetch('/api/v1/plan', {credentials: 'same-origin'})
        .then((r) => r.json()).then((lines) => rebuildTimeline(lines, s.time));
    } else {
      for (const tr of document.querySelectorAll('#timeline tr[data-plan]')) {
        tr.className = '';
      }
      let marked = false;
      for (const tr of document.querySelectorAll('#timeline tr[data-plan]')) {
        if (tr.dataset.plan.substring(0, 19) < s.time) tr.className = 'past';
        else if (!marked) { tr.className = 'next'; marked = true; }
      }
    }
    dataVersion = s.dataVersion;
  };
  const poll = () => {
    const url = '/api/v1/status' + (version ? '?wait=' + encodeURIComponent(version) : '');
    fetch(url, {credentials: 'same-origin'})
      .then((r) => { if (r.status === 401) { location.href = '/login'; throw new Error('login'); } return r.json(); })
      .then((s) => { version = s.version; show(s); poll(); })
      .catch(() => { document.getElementById('live').textContent = ''; setTimeout(poll, 2000); });
  };
  poll();
}

function startUpload() {
  const input = document.getElementById('upload');
  if (!input) return;
  input.addEventListener('change', async () => {
    const state = document.getElementById('upload-state');
    const list = document.getElementById('playlist');
    for (const file of input.files) {
      state.textContent = '正在上传 ' + file.name + ' …';
      const r = await fetch('/upload?name=' + encodeURIComponent(file.name), {
        method: 'POST', credentials: 'same-origin',
        headers: {'X-CSRF-Token': csrfToken(), 'Content-Type': 'application/octet-stream'},
        body: file});
      let answer = {message: '上传失败（' + r.status + '）'};
      try { answer = await r.json(); } catch (e) { /* not JSON */ }
      state.textContent = answer.message;
      if (answer.ok) {
        const label = document.createElement('label');
        label.className = 'entry';
        const box = document.createElement('input');
        box.type = 'checkbox';
        box.name = 'item';
        box.value = list.dataset.folder + '/' + answer.file;
        box.checked = true;
        label.appendChild(box);
        label.appendChild(document.createTextNode(' ' + answer.file));
        list.appendChild(label);
      }
    }
    input.value = '';
  });
}

function startCalendar() {
  const button = document.getElementById('calendar-preview');
  if (!button) return;
  button.addEventListener('click', async () => {
    const file = document.getElementById('calendar-file').files[0];
    if (!file) return;
    if (file.size > 256 * 1024) { alert('日历文件太大。'); return; }
    const r = await fetch('/holidays/import?name=' + encodeURIComponent(file.name), {
      method: 'POST', credentials: 'same-origin',
      headers: {'X-CSRF-Token': csrfToken(), 'Content-Type': 'text/calendar'}, body: file});
    location.href = r.redirected ? r.url : '/holidays/import';
  });
}

// 播放分区 as the dialogs have it: 全校 or zones, never both; no zone left is 全校 again.
function startZoneChoice() {
  const box = document.getElementById('zone-choice');
  if (!box) return;
  const boxes = [...box.querySelectorAll('input[name="zones"]')];
  const campus = boxes.find((b) => b.value === '全校');
  box.addEventListener('change', (e) => {
    const t = e.target;
    if (!boxes.includes(t)) return;
    if (t.checked) {
      for (const b of boxes) if (b !== t && (t === campus || b === campus)) b.checked = false;
    } else if (campus && !boxes.some((b) => b.checked)) {
      campus.checked = true;
    }
  });
}

document.addEventListener('DOMContentLoaded', () => {
  if (document.body.dataset.page === '/') startOverview();
  startUpload();
  startCalendar();
  startZoneChoice();
});
