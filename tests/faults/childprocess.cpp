#include "childprocess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ChildProcess::start(const QString& program, const QStringList& args)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    QList<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& a : args)
        storage << QFile::encodeName(a);
    QList<char*> argv;
    for (QByteArray& s : storage)
        argv << s.data();
    argv << nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int rc = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_fd = fds[0];
    if (rc != 0) {
        m_pid = -1;
        return false;
    }
    return true;
}

bool ChildProcess::readSome(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return true; // nothing yet, still open
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    m_partial.append(buffer, n);
    for (qsizetype nl; (nl = m_partial.indexOf('\n')) >= 0;) {
        m_lines << m_partial.left(nl);
        m_partial.remove(0, nl + 1);
    }
    return true;
}

bool ChildProcess::waitForLine(const std::function<bool(const QByteArray&)>& wanted, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (; m_scanned < m_lines.size(); ++m_scanned) {
            if (wanted(m_lines[m_scanned])) {
                ++m_scanned;
                return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        if (!readSome(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
}

void ChildProcess::kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

int ChildProcess::finish(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() &&
           readSome(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
    }
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && !deadline.hasExpired()) {
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 5);
    }
    if (done != m_pid) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return -1;
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
