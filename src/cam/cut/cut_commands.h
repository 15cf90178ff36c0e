#pragma once
// The CUT job's commands: the start command 9000, closed- and open-contour
// wire cutting 9001 to 9003, the automatic holes and shapes 9004 and 9005
// within the search range of 9006, coreless cutting 9007, taper cutting by
// upper and lower shapes 9008, the initial point 9009 and the
// reciprocating cut 9010, and the main window's side they call (CutTab()).
#include <functional>
#include <string>

namespace qz {

class TMDIChild;

/// What the CUT tab gives the commands and shows for them; empty hooks
/// give the defaults (no post chosen, material 0) and show nothing.
struct CutTabHooks {
  /// The post file chosen on the CUT tab ("" none) and the material.
  std::function<std::string()> PostPath;
  std::function<int()> Material;
  /// A CUT job began: the option buttons' hints (the post's option texts
  /// without their last character), the side and offset buttons down.
  std::function<void(const std::string& option1, const std::string& option2)> JobStarted;
  /// Reads the side and offset buttons and the offset-number box into
  /// CutCam() before a contour is cut. False, with the box's range said,
  /// when a ticked angle (A) or offset-code (D) box holds a value outside
  /// it (nothing is cut with it).
  std::function<bool()> ReadButtons;
};
CutTabHooks& CutTab();

/// The wire-cut start command (9000): loads the chosen post, empties the
/// stages and begins a CUT job.
void CutStart(TMDIChild& window, int event);
/// Closed-contour wire cutting (9001).
void CutClosedContourCommand(TMDIChild& window, int event);

/// Taper cutting by upper and lower shapes (9008).
void CutUpperLowerShapeCommand(TMDIChild& window, int event);

/// Open-contour cutting (9002), one element (9003), a chain there and
/// back (9010), and the initial point (9009).
void CutOpenContourCommand(TMDIChild& window, int event);
void CutSingleElementCommand(TMDIChild& window, int event);
void CutReciprocateCommand(TMDIChild& window, int event);
void CutInitialPointCommand(TMDIChild& window, int event);

/// Coreless cutting (9007): the inside of a closed contour cut away in
/// passes from the start hole out, with TCoreInfoDlg asking the pitch.
void CutCorelessCommand(TMDIChild& window, int event);

/// Automatic holes (9004): every circle of the picked one's size inside
/// the search range, cut from its centre. Automatic shapes (9005): a closed
/// contour and every copy of it inside the search range, each from its
/// start hole. The search range (9006): two corners.
void CutAutoHoleCommand(TMDIChild& window, int event);
void CutAutoShapeCommand(TMDIChild& window, int event);
void CutSearchAreaCommand(TMDIChild& window, int event);

/// Installs the wire-cut commands 9000 to 9010.
void InstallCutCommands();

}  // namespace qz
