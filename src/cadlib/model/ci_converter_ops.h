#pragma once
// Loading steps over groups and kinds of entities, and links of entity
// lists, for callers that fill or rebuild parts of a drawing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// The children of a container take their handles from the drawing
/// (`SetHandleGroup`) and then their own load step (`LoadedInternal`);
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
// ---- the drawing's layouts ----
/// Puts a layout read from a file in its place by its space block's name:
/// "*MODEL_SPACE" replaces the model layout, "*PAPER_SPACE" the first
/// paper layout (its space then not known), any other replaces a layout
/// of the same name from index 2 on or is appended (`ReplaceLayout`).
/// True when the layout is then among the drawing's layouts.
bool AddACADLayout(TciDXFConverter* conv, TciDXFLayout* layout);
/// The layout of that name (letter case ignored); nil without LAYOUTS.
TciDXFLayout* LayoutByName(const TciDXFConverter* conv, const std::string& name);
/// Layout 0 (nil without).
TciDXFLayout* GetModelLayout(const TciDXFConverter* conv);
/// Frees layout 0 when there is one (its space block stays in BLOCKS).
void DeleteModelLayout(TciDXFConverter* conv);
/// Frees layout 1 when there are two layouts or more.
void DeletePaperLayout(TciDXFConverter* conv);
/// Frees every layout from index 2 on whose space holds nothing, then,
/// with `dropFirstPaper`, `DeletePaperLayout`.
void CleaningLayouts(TciDXFConverter* conv, bool dropFirstPaper);
/// Whether an entity of a layout's space counts for the layout's extents
/// (`TciDXFLayout::DoExtents` gives the rule).
bool CountsForExtents(const TciDXFEntity* e, const TciDXFConverter* conv);
/// Every layout is loaded again, which finds its extents anew.
void DoExtents(TciDXFConverter* conv);

// ---- handles ----
/// Registers the handles of a container's children at once: while a
/// drawing loads with a list of entities waiting for handles, the
/// children's handles only raise the seed when the first child has one,
/// else all the children join the list; otherwise each child without a
/// handle gets the next one and larger handles raise the seed.
void SetHandleGroup(TciDXFConverter* conv, TciDXFEntity* group);
/// Appends to `found` the entities holding the handles (each handle found
/// once): below `root` when given, else in the layouts, blocks, line
/// types, layers, text styles, dimension styles, block records, viewport
/// records, multiline styles, table styles, image definitions, OBJECTS and
/// TABLES in this order, containers searched to any depth. The answer is
/// the number appended.
int FindObjByHandles(TciDXFConverter* conv, const std::vector<uint64_t>& handles,
                     std::vector<TciDXFEntity*>& found, TciDXFEntity* root);
/// The record of the BLOCK_RECORD table with the handle (direct entries
/// only; nil when none) and its name ("" when none).
TciDXFEntity* BlockRecordByHandle(TciDXFConverter* conv, uint64_t handle);
std::string BlockRecordNameByHandle(TciDXFConverter* conv, uint64_t handle);
/// Orders a container's children by handle (unsigned, stable); the
/// drawing's model space with `SortEntitiesByHandle`.
void SortEntByHandle(TciDXFEntity* group);
void SortEntitiesByHandle(TciDXFConverter* conv);

// ---- making containers and entries ----
/// The child of `owner` named so (letter case ignored) when there is one;
/// otherwise a new entity of `cls` (from the class registry) with the
/// drawing and the name, added to `owner` when given. Nil for a class that
/// makes no entity or an owner that refuses the new one (which is freed).
TciDXFEntity* NewNamedEntity(TciDXFConverter* conv, TciDXFEntity* owner, TClass cls, const std::string& name);
/// `NewNamedEntity` in TABLES (a plain table for a nil class), loaded.
TciDXFTable* NewNamedTable(TciDXFConverter* conv, const std::string& name, TClass cls);
/// The table of a kind (LTYPE ... VPORT, BLOCK_RECORD) by its name and
/// class; nil for kinds that are no table.
TciDXFTable* NewTable(TciDXFConverter* conv, TConvSection section);
/// `InitializeSectionsBegin`.
void InitializeSections(TciDXFConverter* conv);
/// The library's default header variables replace the drawing's.
void HeadVarStructInit(TciDXFConverter* conv);
/// HEADER (the XML form's), TABLES, BLOCKS, ENTITIES (the XML form's) and
/// OBJECTS appended in this order; the XML sections made on first use.
void GetSubEntities(TciDXFConverter* conv, std::vector<TciDXFEntity*>& list);

// ---- look-ups ----
/// The line pattern of the line type of that name; nil when there is none.
TciLines* LinesByName(TciDXFConverter* conv, const std::string& name);
/// Entry `index` of the VPORT table (nil without the table or entry).
TciDXFEntity* GetVPortByIndex(const TciDXFConverter* conv, int index);
/// The active VPORT record's view direction; setting it turns the view.
TFPoint GetVPort(TciDXFConverter* conv);
void SetVPort(TciDXFConverter* conv, const TFPoint& direction);
/// $UCSORG, $UCSXDIR or $UCSYDIR into `point` (true); any other name
/// leaves it (false).
bool GetHeadVarAsFPt(const TciDXFConverter* conv, const std::string& name, TFPoint& point);
/// Texts are kept in Unicode when the drawing is imported (there is no
/// other platform here than one whose texts are Unicode).
bool CheckUnicode(const TciDXFConverter* conv);

/// The find-font hook every drawing shares: it may change the face a text
/// of `entity` (named `name`) is drawn in.
using TciFindFontProc = std::function<void(TciDXFEntity* entity, TciDXFConverter* conv, bool unicode,
                                           std::string& fontName, const std::string& name)>;
void SetProcFindFont(TciFindFontProc proc);
/// "Arial Unicode MS" for a Unicode text, else "Arial"; then the hook,
/// when set, has its say.
void DoFindFont(TciDXFConverter* conv, TciDXFEntity* entity, bool unicode, std::string& fontName,
                const std::string& name);

/// The list holds the children of `source`, in order (nothing is copied).
void CopyEntitiesLnk(std::vector<TciDXFEntity*>& list, const TciDXFEntity* source);
/// `dest` frees its children and then holds the entities of the list,
/// in order, as their owner.
void CopyEntitiesLnk(TciDXFEntity* dest, const std::vector<TciDXFEntity*>& list);
/// `dest` frees its children and takes over those of `source`, in order;
/// `source` is left empty (a child has one owner, so that it is freed
/// once).
void CopyEntitiesLnk(TciDXFEntity* dest, TciDXFEntity* source);
/// `dest` takes a copy of each child of `source`, in order (`CopyEntity`:
/// a new object of the child's class with its values), loaded on `conv`
/// or, without one, on `dest`'s converter (not loaded without either).
/// `source` keeps its children; a child whose class cannot be copied is
/// left out. Answers the number of copies added.
int AddEntities(TciDXFEntity* dest, const TciDXFEntity* source, TciDXFConverter* conv);

}  // namespace cadlib
