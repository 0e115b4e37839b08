#!/usr/bin/python3
"""Writes a data directory with a task file of N tasks for timing the schedule preview.

Six in ten tasks play every day, three on some weekdays, one on a date of the week starting
2024-05-06; starts are spread over the day and each ends ten minutes later. Shutdown is on.
usage: make-plan-data.py DIR N
"""
import datetime
import os
import sys

out, count = sys.argv[1], int(sys.argv[2])
os.makedirs(out, exist_ok=True)
week = datetime.datetime(2024, 5, 6)
lines = []
for i in range(count):
    secs = (i * 7919) % 86400
    kind = i % 10
    if kind == 9:
        start = week + datetime.timedelta(days=i % 7, seconds=secs)
        end = start + datetime.timedelta(minutes=10)
        time_text, end_text, device = (start.strftime("%Y-%m-%d %H:%M:%S"),
                                       end.strftime("%Y-%m-%d %H:%M:%S"), "指定的一天")
    else:
        start = datetime.datetime(2000, 1, 1) + datetime.timedelta(seconds=secs)
        end = start + datetime.timedelta(minutes=10)
        device = "每天" if kind < 6 else ("周一周三周五" if kind < 8 else "周二周四")
        time_text, end_text = start.strftime("%H:%M:%S"), end.strftime("%H:%M:%S")
    lines += [f"[FileInfo{i}]", f"Name=任务{i}", f"Time={time_text}", f"Duration={end_text}",
              f"Type={i % 65536}", f"Device={device}", "Recurrence=顺序播放", "Notes="]


def write(name, text_lines):
    with open(os.path.join(out, name), "wb") as f:
        f.write(("\r\n".join(text_lines) + "\r\n").encode("gb18030"))


write("song.ini", lines)
write("复选控制.ini", ["[复选控制]", "是否执行关机时间=1"])
write("定时器时间设置.ini", ["[定时器时间设置]", "关机时间=22:30:00"])
