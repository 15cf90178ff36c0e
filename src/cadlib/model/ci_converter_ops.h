#pragma once
// Loading steps over groups and kinds of entities, and links of entity
// lists, for callers that fill or rebuild parts of a drawing.
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// The children of a container take their handles from the drawing (as
/// `SetHandle` gives them) and then their own load step (`LoadedInternal`);
/// the answer is the number of children loaded.
int LoadsGroup(TciDXFConverter* conv, TciDXFEntity* group);
/// For each class in order, every entity of every block that is of it (or
/// of a class derived from it) is loaded again; a reference's drawing is
/// asked the same (ci_xrefs).
void LoadsByClasses(TciDXFConverter* conv, const std::vector<TClass>& classes);
/// Every insert (of the list, or of every block without a list) that has
/// no block yet resolves the block named for it; a dimension without one
/// gets its block made. True when any insert then has its block.
bool ReInitBlockByEntities(TciDXFConverter* conv, const std::vector<TciDXFEntity*>* list);
/// `layout` takes the place of the layout at `index` (appended at or past
/// the count): it takes over the old layout's space block, the two blocks
/// exchanging their handles and their records' handles, and the block it
/// brought goes (freed, as is the old layout). Nothing for a missing drawing, layout or
/// LAYOUTS, a negative index, or another layout of the same name.
void ReplaceLayout(TciDXFConverter* conv, int index, TciDXFLayout* layout);
/// The list holds the children of `source`, in order (nothing is copied).
void CopyEntitiesLnk(std::vector<TciDXFEntity*>& list, const TciDXFEntity* source);
/// `dest` frees its children and then holds the entities of the list,
/// in order, as their owner.
void CopyEntitiesLnk(TciDXFEntity* dest, const std::vector<TciDXFEntity*>& list);
/// `dest` frees its children and takes over those of `source`, in order;
/// `source` is left empty (a child has one owner, so that it is freed
/// once).
void CopyEntitiesLnk(TciDXFEntity* dest, TciDXFEntity* source);

}  // namespace cadlib
