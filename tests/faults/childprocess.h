#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <sys/types.h>

// A child program whose stdout is read line by line through a pipe, so that a test can act
// the moment a line arrives (kill it with SIGKILL, for one).
class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool start(const QString& program, const QStringList& args);
    // Reads lines until `wanted` accepts one, the pipe closes, or timeoutMs passes.
    bool waitForLine(const std::function<bool(const QByteArray&)>& wanted, int timeoutMs);
    void kill();
    // Reads to the end of the pipe and reaps the child; its exit code, or -1 for a signal
    // or when it did not end within timeoutMs.
    int finish(int timeoutMs);

    const QList<QByteArray>& lines() const { return m_lines; }

private:
    bool readSome(int timeoutMs);

    pid_t m_pid = -1;
    int m_fd = -1;
    QByteArray m_partial;
    QList<QByteArray> m_lines;
    qsizetype m_scanned = 0;
};
