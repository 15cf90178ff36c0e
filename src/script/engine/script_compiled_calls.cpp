// Compiled calls of script functions and procedures: the frames of one
// procedure, at every depth and every call site, form a family when they
// hold the same names at the same places; a name checked against one of
// them is known for all, so a call one level deeper reads its locals and
// finds its callees without comparing their names again.
#include "script/engine/script_engine.h"

namespace qz::script {

void TScPasScript::JoinFrameFamily(TCallFrame& f) {
  auto sameNames = [](const TVariableList& a, const TVariableList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (a[k].Hash != b[k].Hash || a[k].Name != b[k].Name) return false;
    return true;
  };
  const auto known = frameFamilies_.find(f.Proc);
  if (known != frameFamilies_.end() && sameNames(known->second->Params, f.Params)) {
    f.Family = known->second->Family;
    return;
  }
  f.Family = ++lastFamily_;
  if (known == frameFamilies_.end()) frameFamilies_.emplace(f.Proc, &f);
}

}  // namespace qz::script

namespace qz::script {

bool TScPasScript::KeptLoop(const TCompiledStmt& s, const TVariableList* locals) const {
  // As BindLoop finds a loop it keeps (nothing bound around it covers it).
  if (bound_ && !bound_->Broken && s.BoundGen == bound_->Gen && bound_->Locals == locals) return false;
  if (boundFrames_.size() <= boundDepth_) return false;
  const TBoundFrame& f = *boundFrames_[boundDepth_];
  return f.Root == &s && f.Locals == locals && !f.Broken && f.Gen != 0 && s.BoundGen == f.Gen;
}

}  // namespace qz::script
