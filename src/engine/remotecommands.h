#pragma once

#include <QByteArray>

#include <functional>

class Engine;

// The commands that reach the running program from the command line (tavolet-cli announce,
// emergency start / stop), one JSON object each, answered with one JSON object:
//   {"command":"announce","text":"…"|"file":"/path","zones":["…"],"chime":true,"times":1,
//    "detach":false}  → answered when the announcement has ended ({"ok":true,"how":"播放完毕"}),
//                       at once with "detach"
//   {"command":"emergency-start"[,"text":"…"|"file":"/path"]}, {"command":"emergency-stop"}
// A refusal is {"ok":false,"error":"…"}. Everything is recorded as coming from "命令行".
void handleRemoteCommand(Engine& engine, const QByteArray& json,
                         const std::function<void(const QByteArray&)>& reply);
