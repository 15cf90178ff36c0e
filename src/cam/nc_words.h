#pragma once
// NC words as the machining generators write them, by the number format of
// the job's post file. X and Y are written relative to the job's origin
// (CamJob().OriginX/Y); Z, I, J and R as given.
#include <string>

#include "cam/cam_job.h"

namespace qz {

/// A coordinate as NC text: with the decimal point "%.2f", "%.3f" or "%.4f"
/// by the digits (0 counts as 3), trailing zeros cut but one digit kept
/// after the point; without it an integer in thousandths, rounded half away
/// from zero. "-0" is written "0".
std::string FormatNcNumber(double value, const NcNumberFormat& format);
std::string FormatNcNumber(double value);  ///< by CamJob().Format

std::string NcWordX(double value);
std::string NcWordY(double value);
std::string NcWordZ(double value);
std::string NcWordI(double value);
std::string NcWordJ(double value);
std::string NcWordR(double value);
/// prefix + n as "%.2d".
std::string NcWordInt(const char* prefix, int n);
/// "M" + m1 as "%.2d" and the same for m2, each only when not 0.
std::string NcMCodes(int m1, int m2);
/// "G00", or "G" + the work offset + "G00" when `workNoOut`.
std::string NcRapidCode(bool workNoOut);

}  // namespace qz
