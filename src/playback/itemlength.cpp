#include "itemlength.h"

#include "playbackcontroller.h"

#include <QFile>
#include <QUrl>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::optional<double> lengthOf(const QString& item)
{
    if (!PlaybackController::isSeekable(item))
        return std::nullopt;
    const QString path =
        item.startsWith(u"file://", Qt::CaseInsensitive) ? QUrl(item).toLocalFile() : item;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> length;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration > 0)
        length = static_cast<double>(context->duration) / AV_TIME_BASE;
    avformat_close_input(&context);
    return length;
}

struct Reading
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QList<std::optional<double>> lengths;
};

} // namespace

QList<std::optional<double>> readItemLengths(const QStringList& items, int waitMs)
{
    av_log_set_level(AV_LOG_QUIET);
    auto reading = std::make_shared<Reading>();
    // The thread owns its share of the result: one left hanging on a dead share touches
    // nothing of the caller's.
    std::thread([reading, items] {
        QList<std::optional<double>> lengths;
        for (const QString& item : items)
            lengths.append(lengthOf(item));
        const std::lock_guard lock(reading->mutex);
        reading->lengths = std::move(lengths);
        reading->finished = true;
        reading->done.notify_all();
    }).detach();
    std::unique_lock lock(reading->mutex);
    if (!reading->done.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [&] { return reading->finished; }))
        return QList<std::optional<double>>(items.size());
    return reading->lengths;
}
