#pragma once

#include <QtGlobal>

// The master output volume of the default sound device on a 0..65535 scale, one value for
// all channels. Each call opens the mixer, works on one element and closes it again, so a
// sound server that comes or goes between calls is simply found or not found.

// Sets the volume; values outside 0..65535 are clamped. Returns 0 on success, else a
// negative error code. Without a usable mixer it does nothing.
int SetSystemVolume(qint64 value);

// The current volume 0..65535, or -1 when there is no usable mixer.
qint64 GetSystemVolume();

// Sets the volume and returns the one it had (-1, and nothing set, without a usable mixer),
// opening the mixer once.
qint64 ExchangeSystemVolume(qint64 value);

// Keeps ALSA's own messages off the terminal for the whole process (the handler is global):
// a machine without a sound card or server is an ordinary state here.
void SilenceAlsaMessages();
