#pragma once
#include <QString>
#include <cstdint>
#include <span>

// Checks and conversions of hex text typed by the user (hex digits only, no prefix), and a wait
// that keeps the window toolkit handling events.

// True when the first character of `sText` is 0-9, A-F or a-f; an empty text is false.
bool IsHexDigit(const QString& sText);

// Removes the blanks at both ends of `sText` (in place) and tells whether every character left is
// a hex digit. Blanks inside and TABs anywhere are not hex; an empty text is hex.
bool IsHexValue(QString& sText);

// True when `sText`, leaving out every blank, TAB, CR and LF, holds hex digits alone (an odd
// number of them included). `sText` is not changed.
bool IsHexBlock(const QString& sText);

// Drops every blank, TAB, CR and LF from `sText` (in place), then reads the digit pairs into
// `pBytes` from element 0 and sets `nCount` to the number of bytes. Returns false, leaving
// `pBytes` and `nCount` as they were, when the number of digits is odd, when there are more
// pairs than `pBytes` holds, or more than 32767 digits. `sText` must hold hex digits alone once
// the drop is done (check it with IsHexBlock first).
bool HexToBytes(QString& sText, std::span<std::uint8_t> pBytes, std::int16_t& nCount);

// `sText` with "0" put in front until it is `nWidth` characters long; never shortens or trims.
QString PadLeftZeros(QString sText, const std::int16_t& nWidth);

// Returns once at least `sngSeconds` of clock time have passed, or when the clock falls below
// its start (midnight). The clock is the platform's time of day. Window events are handled
// meanwhile, so other handlers can run; a wait of 0 or less handles the pending events once.
void WaitSeconds(const float& sngSeconds);
