#include "tools/Utils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "platform/Blanks.h"
#include "platform/NumericText.h"
#include "platform/PlatformServices.h"
#include "platform/Word16.h"

namespace {

bool isHexChar(QChar c) { return numtext::hexDigitValue(c) >= 0; }

// Finer than the milliseconds of QTime, so that the wait is never a fraction short.
double readClock() { return platform().secondsSinceMidnight(); }

// Handles the pending events, then keeps handling events as they come for up to `maxWaitMs`, so
// the wait does not keep a processor busy between clock readings.
void handleEvents(int maxWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (maxWaitMs <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(maxWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Long enough not to spin, short enough that a clock set back or passing midnight is noticed
// at once.
constexpr int kSliceMs = 10;

}  // namespace

bool IsHexDigit(const QString& sText) { return !sText.isEmpty() && isHexChar(sText.front()); }

bool IsHexValue(QString& sText) {
    sText = trimmedSpaces(sText).toString();
    return std::all_of(sText.begin(), sText.end(), isHexChar);
}

bool IsHexBlock(const QString& sText) {
    return std::all_of(sText.begin(), sText.end(),
                       [](QChar c) { return isBlankOrLineEnd(c) || isHexChar(c); });
}

bool HexToBytes(QString& sText, std::span<std::uint8_t> pBytes, std::int16_t& nCount) {
    sText = withoutAny(sText, isBlankOrLineEnd);
    const qsizetype digits = sText.size();
    if (digits % 2 != 0) return false;
    // The count is a 16-bit number and the buffer belongs to the caller: refuse what does not
    // fit rather than write past either.
    const qsizetype bytes = digits / 2;
    if (digits > word16::kMax || bytes > qsizetype(pBytes.size())) return false;
    for (qsizetype k = 0; k < bytes; ++k)
        pBytes[k] = std::uint8_t(numtext::hexDigitValue(sText[2 * k]) * 16 +
                                 numtext::hexDigitValue(sText[2 * k + 1]));
    nCount = std::int16_t(bytes);
    return true;
}

QString PadLeftZeros(QString sText, const std::int16_t& nWidth) {
    if (sText.size() < nWidth) sText.prepend(QString(nWidth - sText.size(), u'0'));
    return sText;
}

void WaitSeconds(const float& sngSeconds) {
    const double start = readClock();
    const double end = start + double(sngSeconds);
    handleEvents(0);
    for (;;) {
        const double now = readClock();
        if (!(now < end)) return;
        // Past midnight (or the clock was set back): the end can no longer be reached.
        if (readClock() < start) return;
        const int leftMs = int((end - now) * 1000.0) + 1;
        handleEvents(std::clamp(leftMs, 1, kSliceMs));
    }
}
