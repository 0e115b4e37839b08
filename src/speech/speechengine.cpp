#include "speechengine.h"

#include <espeak-ng/espeak_ng.h>

#include <QByteArray>
#include <QFile>

#include <dlfcn.h>

#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

// The library's functions, looked up once.
struct Library
{
    decltype(&espeak_ng_InitializePath) initializePath = nullptr;
    decltype(&espeak_ng_Initialize) initialize = nullptr;
    decltype(&espeak_ng_InitializeOutput) initializeOutput = nullptr;
    decltype(&espeak_ng_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_ng_SetParameter) setParameter = nullptr;
    decltype(&espeak_ng_Synthesize) synthesize = nullptr;
    decltype(&espeak_ng_GetStatusCodeMessage) statusMessage = nullptr;
    decltype(&espeak_ng_ClearErrorContext) clearErrorContext = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
};

std::mutex g_mutex; // one speaker at a time: the library's state is global
bool g_tried = false;
bool g_ready = false;
QString g_error;
Library g_lib;
QByteArray g_libraryName = SpeechEngine::kLibrary;
QByteArray g_voiceName = SpeechEngine::kVoice;
const SpeechEngine::Sink* g_sink = nullptr;

const QString kPackages = u"请安装 espeak-ng 和 libespeak-ng1 软件包（apt install espeak-ng）。"_s;

QString statusText(espeak_ng_STATUS status)
{
    char buffer[512] = {};
    g_lib.statusMessage(status, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer).trimmed();
}

int onSynth(short* wav, int count, espeak_EVENT*)
{
    if (!wav || count <= 0 || !g_sink)
        return 0;
    return (*g_sink)(wav, count) ? 0 : 1;
}

template <typename F> bool lookUp(void* handle, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(handle, name));
    return f != nullptr;
}

bool load()
{
    void* handle = dlopen(g_libraryName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        g_error = u"无法使用语音合成：找不到 espeak-ng 的程序库（%1）。"_s.arg(
                      QString::fromLatin1(g_libraryName)) +
                  kPackages;
        return false;
    }
    Library& l = g_lib;
    if (!lookUp(handle, "espeak_ng_InitializePath", l.initializePath) ||
        !lookUp(handle, "espeak_ng_Initialize", l.initialize) ||
        !lookUp(handle, "espeak_ng_InitializeOutput", l.initializeOutput) ||
        !lookUp(handle, "espeak_ng_SetVoiceByName", l.setVoiceByName) ||
        !lookUp(handle, "espeak_ng_SetParameter", l.setParameter) ||
        !lookUp(handle, "espeak_ng_Synthesize", l.synthesize) ||
        !lookUp(handle, "espeak_ng_GetStatusCodeMessage", l.statusMessage) ||
        !lookUp(handle, "espeak_ng_ClearErrorContext", l.clearErrorContext) ||
        !lookUp(handle, "espeak_SetSynthCallback", l.setSynthCallback)) {
        g_error = u"无法使用语音合成：espeak-ng 的程序库版本不对。"_s + kPackages;
        return false;
    }
    l.initializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = l.initialize(&context);
    if (status != ENS_OK) {
        g_error =
            u"无法使用语音合成：espeak-ng 的语音数据不能用（%1）。"_s.arg(statusText(status)) +
            kPackages;
        l.clearErrorContext(&context);
        return false;
    }
    // Pieces of 50 ms: the first sound is out as soon as the first syllable is made.
    status = l.initializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 50, nullptr);
    if (status == ENS_OK)
        status = l.setVoiceByName(g_voiceName.constData());
    if (status != ENS_OK) {
        g_error = status == ENS_VOICE_NOT_FOUND
                      ? u"无法使用语音合成：找不到普通话语音（%1）。"_s.arg(
                            QString::fromLatin1(g_voiceName)) +
                            kPackages
                      : u"无法使用语音合成：%1。"_s.arg(statusText(status));
        return false;
    }
    l.setParameter(espeakRATE, 160, 0);
    l.setSynthCallback(onSynth);
    return true;
}

bool readyLocked(QString* error)
{
    if (!g_tried) {
        g_tried = true;
        g_ready = load();
    }
    if (!g_ready && error)
        *error = g_error;
    return g_ready;
}

} // namespace

void SpeechEngine::overrideForTests(const QString& library, const QString& voice)
{
    const std::lock_guard lock(g_mutex);
    g_libraryName = QFile::encodeName(library);
    g_voiceName = voice.toLatin1();
    g_tried = false;
    g_ready = false;
}

bool SpeechEngine::ensureReady(QString* error)
{
    const std::lock_guard lock(g_mutex);
    return readyLocked(error);
}

bool SpeechEngine::speak(const QString& text, const Sink& sink, QString* error)
{
    const std::lock_guard lock(g_mutex);
    if (!readyLocked(error))
        return false;
    const QByteArray utf8 = text.toUtf8();
    g_sink = &sink;
    const espeak_ng_STATUS status =
        g_lib.synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8, nullptr, nullptr);
    g_sink = nullptr;
    if (status != ENS_OK && status != ENS_SPEECH_STOPPED) {
        if (error)
            *error = u"语音合成失败：%1。"_s.arg(statusText(status));
        return false;
    }
    return true;
}

double SpeechEngine::durationSecs(const QString& text, QString* error)
{
    qint64 samples = 0;
    const Sink count = [&samples](const qint16*, int n) {
        samples += n;
        return true;
    };
    if (!speak(text, count, error))
        return -1.0;
    return double(samples) / kSampleRate;
}
