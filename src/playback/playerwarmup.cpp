#include "playerwarmup.h"

#include "cwmpplayer4.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QTimer>

#include <malloc.h>

namespace {

// A player that is not done by then is let go: its item cannot matter to anyone.
constexpr int kGiveUpMs = 10'000;

// 0.1 s of 16-bit mono silence at 8 kHz as a WAV file.
QByteArray silentWav()
{
    constexpr quint32 rate = 8000;
    constexpr quint32 dataBytes = rate / 10 * 2;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16)  // size of the format chunk
        << quint16(1)   // PCM
        << quint16(1)   // one channel
        << rate         // frames per second
        << rate * 2     // bytes per second
        << quint16(2)   // bytes per frame
        << quint16(16); // bits per sample
    out.writeRawData("data", 4);
    out << dataBytes;
    wav.append(QByteArray(dataBytes, '\0'));
    return wav;
}

} // namespace

PlayerWarmUp::PlayerWarmUp(QObject* parent) : QObject(parent) {}

PlayerWarmUp::~PlayerWarmUp() = default;

void PlayerWarmUp::start()
{
    if (m_player || m_finished)
        return;
    PlayerOptions options;
    options.backend = PlayerBackend::NoOutput;
    m_player = std::make_unique<CWMPPlayer4>(options);
    if (!m_player->isValid()) {
        finish();
        return;
    }
    m_player->setURL(QString::fromLatin1("hex://" + silentWav().toHex()));
    connect(m_player.get(), &CWMPPlayer4::stateChanged, this, &PlayerWarmUp::onStateChanged);
    QTimer::singleShot(kGiveUpMs, this, &PlayerWarmUp::finish);
}

void PlayerWarmUp::onStateChanged()
{
    if (!m_player)
        return;
    // The duration is known once the item has been probed and its decoder opened.
    if (m_player->duration() > 0.0)
        m_decoded = true;
    if (!m_player->isOpen())
        finish();
}

void PlayerWarmUp::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Called from the player's own signal: it goes once that has returned.
    if (m_player) {
        m_player->disconnect(this);
        // Its player, decoder and buffers lie freed in the middle of the heap once it has
        // gone, where the allocator would keep them resident: give those pages back.
        connect(m_player.get(), &QObject::destroyed, [] { malloc_trim(0); });
        m_player.release()->deleteLater();
    }
    emit finished();
}
