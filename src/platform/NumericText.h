#pragma once
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

// The number rules of the register texts, typed values, prompts and definition files, in one
// place. A text that cannot be converted raises Failure with a description for the user: "Type
// mismatch" when it holds no number of the expected form, "Overflow" when the number does not fit.
// Decimal separators: what the user types into the window's value and seconds boxes
// (`typedNumber`) follows the user's locale; everything else (definition files, prompt answers)
// uses "." whatever the locale says, so that a file reads the same on every machine.
namespace numtext {

// The value of one hex digit (0-9, A-F, a-f), or -1 for any other character.
int hexDigitValue(QChar c);

// A register word as text: its sixteen bits as an unsigned number in upper-case hex digits,
// no prefix, no leading zeros, "0" for zero (-1790 -> "F902").
QString hexValText(std::int16_t word);

// The word a register text spells: blanks, tabs and line feeds anywhere are ignored; hex digits
// are read from the start up to the first other character; no digit gives 0; one to four digits
// give the signed 16-bit word ("F902" -> -1790). Five or more digits give the unsigned value of
// all of them, which must not exceed 7FFF ("00012" -> 18); otherwise an overflow Failure
// ("10000", "0FFFF").
std::int16_t hexValRead(const QString& text);

// The number typed hex digits without a prefix spell, never failing: blanks, tabs and line feeds
// anywhere are ignored; digits are read from the start up to the first other character; none
// gives 0, one to four the signed 16-bit value ("FFFF" -> -1), five to eight the signed 32-bit
// value ("10000" -> 65536); more than eight have no value. The "&H" numbers of leadingNumber
// follow the same digit counts.
std::optional<std::int32_t> hexFieldNumber(const QString& text);

// Round half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2.
double roundHalfEven(double value);

// A number as the user types it into a box of the window (a register's user value, an interval
// in seconds): optional blanks (spaces, tabs) around it, an optional sign, digits with at most one
// decimal separator of `locale` ("12", "-3", "64,5" in German, ".5", "2."); no exponent, no group
// separators. The default locale is the user's own. Any other text (the empty one included)
// raises a type-mismatch Failure; a number beyond the range of double an overflow Failure.
double typedNumber(const QString& text, const QLocale& locale = QLocale());

// A number item of a definition file, blanks (spaces, tabs) allowed around it: either a decimal
// number (an optional sign, digits with an optional "." fraction; no exponent, no thousands
// separators; a fraction rounded half to even) or hex digits after "&H" (either case). One to four
// hex digits give the signed 16-bit value ("&HFFFF" -> -1); five or more give the unsigned value
// of all of them, which must not exceed 7FFF. Any other text ("0x12", "&H", "") raises a
// type-mismatch Failure; a value outside -32768..32767 an overflow Failure.
std::int16_t numberItem16(const QString& text);

// The number a text begins with, never failing:
// - blanks, tabs and line feeds anywhere are ignored first;
// - "&H"/"&h" then hex digits up to the first other character: no digit gives 0, one to four
//   digits the signed 16-bit value ("&HFFFF" -> -1), five to eight digits the signed 32-bit value
//   ("&H10000" -> 65536, "&HFFFFFFFF" -> -1); more than eight digits give 0, so that no caller
//   takes a number from a text too long to be one;
// - "&O"/"&o" then octal digits: the same digit counts (the values can never be negative there);
// - otherwise a decimal number: optional sign, digits, "." with digits, an exponent "E"/"e" with
//   optional sign and digits, up to the first character that does not fit; no number gives 0.
//   A decimal number beyond the range of double gives plus or minus infinity.
double leadingNumber(const QString& text);

}  // namespace numtext
