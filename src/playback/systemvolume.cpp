#include "systemvolume.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <mutex>

namespace {

constexpr qint64 kMaxVolume = 65535;

void silentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class Mixer
{
public:
    Mixer()
    {
        // Once: the mixer may be opened on a thread of its own (the emergency's raise).
        static std::once_flag silenced;
        std::call_once(silenced, SilenceAlsaMessages);
        if (snd_mixer_open(&m_mixer, 0) < 0) {
            m_mixer = nullptr;
            return;
        }
        m_error = snd_mixer_attach(m_mixer, "default");
        if (m_error >= 0)
            m_error = snd_mixer_selem_register(m_mixer, nullptr, nullptr);
        if (m_error >= 0)
            m_error = snd_mixer_load(m_mixer);
        if (m_error >= 0)
            m_element = findElement();
    }
    ~Mixer()
    {
        if (m_mixer)
            snd_mixer_close(m_mixer);
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    snd_mixer_elem_t* element() const { return m_element; }
    int error() const { return m_mixer ? m_error : -ENOMEM; }

private:
    // "Master" where there is one (the sound server's own volume behind the pulse plugin),
    // else the first element with a playback volume, as on cards that only have "PCM".
    snd_mixer_elem_t* findElement() const
    {
        snd_mixer_elem_t* first = nullptr;
        for (auto* e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_playback_volume(e))
                continue;
            if (std::strcmp(snd_mixer_selem_get_name(e), "Master") == 0)
                return e;
            if (!first)
                first = e;
        }
        return first;
    }

    snd_mixer_t* m_mixer = nullptr;
    snd_mixer_elem_t* m_element = nullptr;
    int m_error = 0;
};

int setVolume(const Mixer& mixer, qint64 value)
{
    long low = 0;
    long high = 0;
    snd_mixer_selem_get_playback_volume_range(mixer.element(), &low, &high);
    const qint64 clamped = qBound<qint64>(0, value, kMaxVolume);
    // Rounded linear map of 0..65535 onto the element's own range.
    const long raw =
        low + static_cast<long>((clamped * (high - low) + kMaxVolume / 2) / kMaxVolume);
    return snd_mixer_selem_set_playback_volume_all(mixer.element(), raw);
}

qint64 volumeOf(const Mixer& mixer)
{
    long low = 0;
    long high = 0;
    long raw = 0;
    snd_mixer_selem_get_playback_volume_range(mixer.element(), &low, &high);
    if (high <= low ||
        snd_mixer_selem_get_playback_volume(mixer.element(), SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0)
        return -1;
    const qint64 span = high - low;
    return qBound<qint64>(0, ((raw - low) * kMaxVolume + span / 2) / span, kMaxVolume);
}

} // namespace

int SetSystemVolume(qint64 value)
{
    Mixer mixer;
    if (!mixer.element())
        return mixer.error() < 0 ? mixer.error() : -ENOENT;
    return setVolume(mixer, value);
}

qint64 GetSystemVolume()
{
    Mixer mixer;
    return mixer.element() ? volumeOf(mixer) : -1;
}

qint64 ExchangeSystemVolume(qint64 value)
{
    Mixer mixer;
    if (!mixer.element())
        return -1;
    const qint64 before = volumeOf(mixer);
    if (before >= 0)
        setVolume(mixer, value);
    return before;
}

void SilenceAlsaMessages()
{
    snd_lib_error_set_handler(silentAlsaErrors);
}
