#!/usr/bin/python3
"""Writes a sample data directory: a dozen tasks of every kind with their playlists,
holidays and make-up workdays, options and a shutdown time, as the program stores them
(GBK, CR LF)."""
import datetime
import os
import sys

def write_ini(path, sections):
    lines = []
    for name, keys in sections:
        lines.append("[%s]" % name)
        lines.extend("%s=%s" % kv for kv in keys)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))

def main(directory):
    os.makedirs(directory, exist_ok=True)
    today = datetime.date.today()
    day = lambda n: (today + datetime.timedelta(days=n)).isoformat()
    tasks = [
        ("早操", "07:50:00", "08:10:00", "60000", "周一周二周三周四周五", "顺序播放"),
        ("上课铃", "08:20:00", "08:21:00", "65535", "每天", "顺序播放"),
        ("眼保健操", "10:00:00", "10:05:00", "50000", "周一周二周三周四周五", "循环播放"),
        ("午间音乐", "12:00:00", "13:30:00", "30000", "每天", "随机播放"),
        ("下课铃", "11:40:00", "11:41:00", "65535", "每天", "顺序播放"),
        ("周末广播", "09:00:00", "10:00:00", "40000", "周六周日", "循环播放"),
        ("升旗仪式", day(0) + " 07:30:00", day(0) + " 07:45:00", "65535", "指定的一天", "顺序播放"),
        ("运动会开幕", day(5) + " 08:30:00", day(5) + " 09:30:00", "60000", "指定的一天", "顺序播放"),
        ("元旦晚会", day(20) + " 19:00:00", day(20) + " 21:00:00", "50000", "指定的一天", "随机播放"),
        ("放学音乐", "16:30:00", "16:45:00", "40000", "周一周二周三周四周五", "随机播放"),
        ("Morning News", "06:30:00", "07:00:00", "20000", "周二周四", "顺序播放"),
        ("店铺背景音乐", "09:00:00", "21:00:00", "30000", "每天", "循环播放"),
    ]
    write_ini(os.path.join(directory, "song.ini"), [
        ("FileInfo%d" % i, [("Name", t[0]), ("Time", t[1]), ("Duration", t[2]), ("Type", t[3]),
                            ("Device", t[4]), ("Recurrence", t[5]), ("Notes", "")])
        for i, t in enumerate(tasks)])
    for t in tasks:
        entries = ["/srv/media/%s-%d.mp3" % (t[0], n) for n in range(1, 4)]
        write_ini(os.path.join(directory, t[0] + ".ini"), [
            ("多媒体文件数量", [("数量", str(len(entries)))]),
            ("歌曲", [("歌曲名称%d" % n, e) for n, e in enumerate(entries)])])
    # Seven holidays (a set: the two relative ones may meet a fixed one on some days).
    holidays = sorted({day(1), day(30), "2027-01-01", "2027-02-08", "2027-05-01", "2027-10-01",
                       "2027-10-02"})
    # Make-up workdays fall on rest days: Saturdays one and three weeks after the coming one,
    # which are never days of the holiday list.
    saturday = (5 - today.weekday()) % 7 or 7
    workdays = [day(saturday + 7), day(saturday + 21)]
    write_ini(os.path.join(directory, "date.ini"), [
        ("Holiday", [("Date%d" % i, d) for i, d in enumerate(holidays)]),
        ("The number of date", [("quantity", str(len(holidays)))]),
        ("Workday", [("Date%d" % i, d) for i, d in enumerate(workdays)]),
        ("The number of workday", [("quantity", str(len(workdays)))])])
    write_ini(os.path.join(directory, "复选控制.ini"), [("复选控制", [
        ("是否播放时全屏", "0"), ("是否循环", "1"), ("是否使用设定的音量", "1"),
        ("是否执行关机时间", "1"), ("周一", "0"), ("周二", "0"), ("周三", "0"), ("周四", "0"),
        ("周五", "0"), ("周六", "1"), ("周日", "1")])])
    write_ini(os.path.join(directory, "定时器时间设置.ini"),
              [("定时器时间设置", [("关机时间", "22:30:00")])])

if __name__ == "__main__":
    main(sys.argv[1])
