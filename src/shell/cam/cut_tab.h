#pragma once
// The main window's side of the CUT job: the post and material lists and
// the taper-angle calculator button on the CUT command tab, the CUT
// tool-panel tab (side and offset buttons, option stages, the stage grid,
// delete and write buttons), and the CUT half of SetCamMode's tab switch.
namespace qz {

class TMainForm;

/// Builds the controls and connects the job's hooks; call after
/// InstallMillTab (it chains the shared stage-list hooks). The post and
/// material lists are filled too unless `fillPostLists` is false
/// (FillCutPostList later).
void InstallCutTab(TMainForm& form, bool fillPostLists = true);
/// Fills the post list from the program folder's Post\*.cp8, then the
/// material list from the first post.
void FillCutPostList(TMainForm& form);
void FillCutMaterialList(TMainForm& form);
/// The post editor button: asks a post file and opens it in the post
/// editor, or makes a new one of that name.
void EditCutPost(TMainForm& form);

}  // namespace qz
