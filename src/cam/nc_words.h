#pragma once
// NC words as the machining writers write them, by the settings the caller
// gives (the number format of the job's post file, the origin, the work
// offset in force). X and Y are written relative to the origin; Z, I, J
// and R as given.
#include <cstdint>
#include <string>

namespace qz {

/// How NC numbers are written (from the post file of the job).
struct NcNumberFormat {
  bool DecimalPoint = true;  ///< "%.3f" style with trailing zeros cut; else thousandths
  int Digits = 3;            ///< 2, 3 or 4 (0 counts as 3)
};

/// What the NC text takes besides the tool path and the post: the number
/// format, the program origin and the work offset in force.
struct NcSettings {
  NcNumberFormat Format;
  double OriginX = 0, OriginY = 0;
  int WorkOffset = 54;  ///< G54 to G59
};

/// A coordinate as NC text: with the decimal point "%.2f", "%.3f" or "%.4f"
/// by the digits (0 counts as 3), trailing zeros cut but one digit kept
/// after the point; without it an integer in thousandths, rounded half away
/// from zero. "-0" is written "0".
std::string FormatNcNumber(double value, const NcNumberFormat& format);

std::string NcWordX(double value, const NcSettings& nc);
std::string NcWordY(double value, const NcSettings& nc);
std::string NcWordZ(double value, const NcSettings& nc);
std::string NcWordI(double value, const NcSettings& nc);
std::string NcWordJ(double value, const NcSettings& nc);
std::string NcWordR(double value, const NcSettings& nc);
/// prefix + n as "%.2d".
std::string NcWordInt(const char* prefix, int n);
/// "M" + m1 as "%.2d" and the same for m2, each only when not 0.
std::string NcMCodes(int m1, int m2);
/// "G00", or "G" + the work offset + "G00" when `workNoOut`.
std::string NcRapidCode(bool workNoOut, const NcSettings& nc);

/// The smallest step a printed coordinate shows: one unit of the last digit
/// (thousandths without the decimal point).
double NcUnit(const NcNumberFormat& format);

/// What an arc (not a whole circle) is once its words are printed, as a
/// control reads them. A control takes an arc whose printed end is the
/// printed start again as a whole circle, and cuts one whose radius prints
/// as nothing round a point: such an arc is written as what it is.
enum class NcArcPrint : std::uint8_t {
  kArc,          ///< the arc as meant
  kWholeCircle,  ///< the ends coincide and the arc goes (nearly) round: a whole circle, I and J alone
  kLine,         ///< the ends coincide, or the radius is below the last digit: the straight move to the end
  kNothing,      ///< as kLine, but the end prints where the tool stands: no move
};
/// The arc from (fromX, fromY) to (x, y) about (cx, cy), counter-clockwise
/// when `ccw`, of `extent` radians in its sense of travel (0 to 2π), as
/// printed by `nc`. The ends "coincide" when the printed end lies within
/// one unit of the last digit (and never less than 0.001) of the printed
/// start on both axes, or when the turn a control reads from the printed
/// start, end and centre is not the arc's own.
NcArcPrint PrintedArc(double fromX, double fromY, double x, double y, double cx, double cy, bool ccw,
                      double extent, const NcSettings& nc);

}  // namespace qz
