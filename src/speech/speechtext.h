#pragma once

#include <QString>

// What a typed text becomes before it is spoken. An empty text, or one of nothing but blanks,
// is refused; so is one of more than kMaxChars characters (counted as the user sees them:
// a character outside the basic plane counts once). Characters the voice cannot say (emoji,
// symbols, control and private-use characters, unassigned code points) are left out rather
// than read out as codes or names; line breaks and tabs become pauses.
struct SpeechText
{
    static constexpr int kMaxChars = 2000;

    QString spoken;  // what goes to the voice; empty when refused
    QString error;   // why it was refused, in words for the user; empty when accepted
    int skipped = 0; // characters left out

    bool ok() const { return error.isEmpty(); }

    static SpeechText prepare(const QString& typed);
    // The number of characters as the user counts them.
    static int length(const QString& text);
};
