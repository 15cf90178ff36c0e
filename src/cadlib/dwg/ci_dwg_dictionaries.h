#pragma once
// The DWG reader's dictionaries and the objects they name (dictionary
// variables, page set-ups): read from the object data and handed on as
// the binary DXF groups of the OBJECTS section.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_bits.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/dwg/ci_dwg_groups.h"
#include "cadlib/base/ci_tables.h"

namespace cadlib {

/// A dictionary: its owner and its entries (name, handle reference; code
/// 3 a hard owner, others soft).
struct TDwgDictionary {
  uint64_t Owner = 0;
  std::vector<std::string> Names;
  std::vector<TdwgHandleRef> Entries;
};

/// A draw-order table: its owner, the block record it sorts and its pairs
/// of sort handle and entity handle.
struct TDwgSortTable {
  uint64_t Owner = 0, Block = 0;
  std::vector<uint64_t> Sort, Entities;
};

/// A RASTERVARIABLES or WIPEOUTVARIABLES object: frames shown, and for
/// images high quality and the units.
struct TDwgImageVariables {
  bool Raster = false;
  uint64_t Owner = 0;
  int Frame = 1, Quality = 0, Units = 0;
};

/// What the reader keeps of the drawing's dictionaries, by handle.
struct TDwgDictionaries {
  std::map<uint64_t, TDwgImageVariables> ImageVariables;
  std::map<uint64_t, TDwgDictionary> Dictionaries;
  std::map<uint64_t, TDwgSortTable> SortTables;
  std::map<uint64_t, std::string> Variables;  // DICTIONARYVAR values
  std::map<uint64_t, TciPlotSettingsData> PlotSettings;
};

using TDwgTextReader = std::function<std::string()>;

/// The data part of a dictionary behind the common object data: the
/// entry count, the cloning flags and the names. A count the remaining
/// handle bits cannot hold fails (`EdwgError`).
void ReadDwgDictionaryNames(TdwgBits& b, const TDwgTextReader& text, TciDWGVersion v,
                            uint64_t handleBitsLeft, TDwgDictionary& d);
/// The entry handles (one per name) behind the owner and reactors.
void ReadDwgDictionaryHandles(TdwgBits& h, uint64_t self, TDwgDictionary& d);
/// The page set-up part of a layout or page set-up object.
TciPlotSettingsData ReadDwgPlotSettings(TdwgBits& b, const TDwgTextReader& text, TciDWGVersion v);

/// The entry count of a draw-order table and, before 2007, its sort
/// handles from the data part (`self` resolves relative handles). A count
/// the remaining bits cannot hold fails (`EdwgError`).
int32_t ReadDwgSortTableHead(TdwgBits& b, uint64_t self, TciDWGVersion v, uint64_t handleBitsLeft,
                             TDwgSortTable& t);
/// Behind the owner and reactors: the block record and the entity handles
/// (2007 and later each with its sort handle from the data part, while the
/// handle stream holds more than 4 bits).
void ReadDwgSortTableHandles(TdwgBits& b, TdwgBits& h, uint64_t self, TciDWGVersion v, int32_t count,
                             TDwgSortTable& t);

/// The groups of a page set-up (behind "100 AcDbPlotSettings").
void EmitPlotSettingsGroups(TDxfGroups& g, const TciPlotSettingsData& d);
/// DICTIONARY, DICTIONARYVAR and PLOTSETTINGS objects: the root (the
/// dictionary without owner, else the first) first, the others by handle.
void EmitDwgDictionaries(TDxfGroups& g, const TDwgDictionaries& o);

}  // namespace cadlib
