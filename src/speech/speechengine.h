#pragma once

#include <QString>

#include <functional>

// The voice: espeak-ng's library with its Mandarin voice ("cmn"), loaded the first time it is
// needed, so that the program runs (and says why it cannot speak) on a computer without it.
// Speech is 22,050 Hz mono 16-bit and is handed out in pieces of some 50 ms as it is made,
// several times faster than it plays. The library keeps one state for the whole process:
// speak() calls from different threads take turns.
class SpeechEngine
{
public:
    static constexpr int kSampleRate = 22050;
    static constexpr char kLibrary[] = "libespeak-ng.so.1";
    static constexpr char kVoice[] = "cmn";

    // Gets a piece of speech; false stops the speaking.
    using Sink = std::function<bool(const qint16* samples, int count)>;

    // Loads the library and the voice, once. False with a message for the user when the
    // library or the voice is missing.
    static bool ensureReady(QString* error);
    // Speaks the text (as SpeechText::prepare gave it) into the sink, on the calling thread.
    // False with a message when it could not be spoken; a sink that stopped it is no error.
    static bool speak(const QString& text, const Sink& sink, QString* error);
    // The seconds the text takes to speak (made at once into nothing); -1 with a message.
    static double durationSecs(const QString& text, QString* error);

    // For tests: the library file and the voice to load instead (before the first use).
    static void overrideForTests(const QString& library, const QString& voice);
};
