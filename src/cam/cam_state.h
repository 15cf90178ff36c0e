#pragma once
// The machining modules' values of the program run. Each module keeps its
// own (the job in cam_job.cpp, the MILL values in mill/mill_contour.cpp, the
// posts in memory in mill/mill_post.cpp and cut/cut_post.cpp, each
// command's values between its steps in the command's own file) through
// CamRunValue, which registers how the value goes back to its start;
// ResetCamRun() (called by ResetProgramState) sets every one back. This
// header knows none of the modules, so none of them is tied to another
// through it.
namespace qz {

/// Registers a function that sets a run value back to its start.
bool RegisterCamRunReset(void (*reset)());
/// Every registered run value back to its start (a new program run).
void ResetCamRun();

/// The run value of type T that the module naming `Tag` keeps: made on
/// first use as `T{}` and set back to `T{}` by ResetCamRun().
template <class T, class Tag>
T& CamRunValue() {
  static T value{};
  [[maybe_unused]] static const bool registered = RegisterCamRunReset([] { CamRunValue<T, Tag>() = T{}; });
  return value;
}

/// A contour command between its steps: the element picked and the point
/// it was picked at.
struct PickedContour {
  int Element = -1;
  double Ax = 0, Ay = 0;
  /// The side chosen with the approach point: the tool left of the travel.
  bool ToLeft = true;
};
/// An open-contour command between its steps: the point picked first.
struct PickedPoint {
  double Ax = 0, Ay = 0;
};

}  // namespace qz
