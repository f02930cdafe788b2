#pragma once
#include <QString>
#include <cstdint>

// The number rules of the register texts, prompts and definition files, in one place.
// A text that cannot be converted raises Failure with a description for the user.
namespace numtext {

// A register word as text: its sixteen bits as an unsigned number in upper-case hex digits,
// no prefix, no leading zeros, "0" for zero (-1790 -> "F902").
QString hexValText(std::int16_t word);

// The word a register text spells: blanks, tabs and line feeds are ignored; hex digits are read
// from the start up to the first other character; no digit gives 0; one to four digits give the
// signed 16-bit word; more digits whose value lies beyond 16 bits raise an overflow Failure.
std::int16_t hexValRead(const QString& text);

// Round half to even ("banker's rounding").
double roundHalfEven(double value);

// A whole 16-bit number from a decimal text (blanks around it allowed, a fraction rounded half to
// even). No number raises a type-mismatch Failure; outside -32768..32767 an overflow Failure.
std::int16_t wholeNumber16(const QString& text);

// A number item of a definition file: a decimal number (fraction rounded half to even) or hex
// digits after "&H" (either case). Any other text, or a value outside 16 bits, raises Failure.
std::int16_t numberItem16(const QString& text);

// The number a text begins with: blanks, tabs and line feeds anywhere are ignored; "&H"/"&h" hex
// and "&O"/"&o" octal digits (1-4 digits a signed 16-bit value, 5-8 digits a signed 32-bit value);
// otherwise a decimal number with optional sign, fraction and exponent up to the first character
// that does not fit. No number gives 0.
double leadingNumber(const QString& text);

}  // namespace numtext
