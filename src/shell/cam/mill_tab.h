#pragma once
// The main window's side of the MILL job: the post and material lists on
// the MILL command tab and its post editor button, the MILL tool-panel tab (stage grid, information
// grid, approach and side buttons, delete, show and write buttons), the
// tab switch of SetCamMode, and the drawing windows' machining display.
namespace qz {

class TMainForm;

/// Builds the controls and connects the job's hooks; call once the window
/// is built and its program folder known. The post and material lists are
/// filled too unless `fillPostLists` is false (FillMillPostList later).
void InstallMillTab(TMainForm& form, bool fillPostLists = true);
/// Fills the post list from the program folder's Post\*.MP8, then the
/// material list from the first post.
void FillMillPostList(TMainForm& form);
void FillMillMaterialList(TMainForm& form);
/// millPostButton: choose a post file and edit it, or make a new one, in
/// the milling post editor.
void EditMillPost(TMainForm& form);

}  // namespace qz
