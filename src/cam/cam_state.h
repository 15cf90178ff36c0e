#pragma once
// CamRunState: everything of the machining jobs that belongs to the program
// run: the job with its stages, the MILL and CUT values, the two posts in
// memory, and the commands' values between their steps. The accessors
// (CamJob(), MillCam(), CutCam(), MillPostImage(), CutPostImage()) and the
// command files name their parts; tests start from ResetProgramState().
// The tab hooks the main window installs are wiring, not run state, and
// stay where they are.
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"

namespace qz {

struct CamRunState {
  CamJobState job;                          ///< cam_job.cpp
  MillCamState mill;                        ///< mill_contour.cpp
  CutCamState cut;                          ///< cut_contour.cpp
  MillPost millPost;                        ///< mill_post.cpp
  CutPost cutPost = MakeDefaultCutPost();   ///< cut_post.cpp

  /// A contour command between its steps: the element picked and the
  /// point it was picked at.
  struct PickedContour {
    int Element = -1;
    double Ax = 0, Ay = 0;
  };
  /// An open-contour command between its steps: the point picked first.
  struct PickedPoint {
    double Ax = 0, Ay = 0;
  };

  /// The MILL commands between their steps.
  struct MillSteps {
    bool toLeft = true;  ///< mill_commands.cpp: the side switch of the mouse milling
    /// mill_commands.cpp, 9104/9105: closed contour
    struct Contour : PickedContour {
      bool Comp = false;  ///< 9105: the contour itself with cutter compensation
    } contour;
    using Open = PickedPoint;      ///< mill_commands.cpp, 9112: open contour
    using OpenComp = PickedPoint;  ///< mill_commands.cpp, 9106: open contour with compensation
    using Oikomi = PickedContour;  ///< mill_oikomi.cpp, 9113
    using ZLevel = PickedContour;  ///< mill_zlevel.cpp, 9120: Z-level
    Open open;
    OpenComp openComp;
    Oikomi oikomi;
    ZLevel zLevel;
    /// mill_zlevel.cpp, 9121: partial Z-level
    struct Partial {
      double Sx = 0, Sy = 0;
    } partial;
    /// contour_offset_commands.cpp
    struct Offset {
      bool Closed = false;
    } offset;
    /// mill_pocket.cpp
    bool island = false;
    PocketContour workContour2;
    /// mill_holes.cpp: the first corner of the hole search area
    double areaX = 0, areaY = 0;
  } millSteps;

  /// The CUT commands between their steps.
  struct CutSteps {
    using Contour = PickedContour;  ///< cut_commands.cpp, 9001: closed contour
    Contour contour;
    /// cut_commands.cpp: the lower shape of a taper by two shapes
    std::vector<tgCont> lowerShape;
    /// cut_commands.cpp: the open-contour commands 9002 (a chain), 9003 (one
    /// element) and 9010 (a chain there and back)
    enum class OpenKind { kChain, kSingle, kReciprocate };
    struct Open : PickedPoint {
      OpenKind Kind = OpenKind::kChain;
      std::vector<tgCont> Path;
    } open;
    /// cut_commands.cpp: the first corner of the search area
    double searchX1 = 0, searchY1 = 0;
  } cutSteps;
};

/// The one CamRunState of the program run.
CamRunState& CamRun();
/// Every value back to its start (a new program run).
void ResetCamRun();

}  // namespace qz
