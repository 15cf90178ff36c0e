// Block records and their handles: the space block a layout asks for, the
// records of blocks the library makes, records read from files and their
// XML form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {
namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

/// Every handle an entity of the drawing has (blocks and their records
/// each once), with how often it occurs.
std::map<uint64_t, int> ModelHandles(TciDXFConverter& c) {
  std::map<uint64_t, int> seen;
  std::vector<TciDXFEntity*> stack;
  for (int i = 0; i < c.GetCount(); ++i) stack.push_back(c.GetEntity(i));
  std::set<TciDXFEntity*> visited;
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (!e || !visited.insert(e).second) continue;
    if (e->GetHandle()) ++seen[e->GetHandle()];
    if (auto* b = dynamic_cast<TciDXFBlock*>(e); b && b->GetBlockRecord()->GetHandle())
      ++seen[b->GetBlockRecord()->GetHandle()];
    // The BLOCK_RECORD table shows the blocks' records: they are counted
    // with their blocks.
    if (dynamic_cast<TciDXFBlockRecords*>(e)) continue;
    for (int i = 0; i < e->GetCount(); ++i) stack.push_back(e->GetEntity(i));
  }
  return seen;
}

void ExpectNewAndRegistered(TciDXFConverter& c, TciDXFBlock* b, uint64_t above, const std::string& what) {
  ASSERT_NE(b, nullptr) << what;
  TciDXFBlockRecord* r = b->GetBlockRecord();
  EXPECT_GT(b->GetHandle(), above) << what;
  EXPECT_GT(r->GetHandle(), above) << what;
  EXPECT_NE(b->GetHandle(), r->GetHandle()) << what;
  EXPECT_EQ(c.FindObjByHandle(b->GetHandle()), b) << what;
  EXPECT_EQ(c.FindObjByHandle(r->GetHandle()), r) << what;
  EXPECT_EQ(c.BlockByName(b->GetName()), b) << what;
}

TciDXFLayout* LayoutWithoutBlock(TciDXFConverter& c, const std::string& name) {
  auto* l = new TciDXFLayout;
  l->SetName(name);
  l->SetConverter(&c);
  c.Layouts()->AddEntity(l);
  c.SetHandle(l);
  return l;
}

TEST(SpaceBlocks, ALayoutWithoutBlockGetsANewOneWithUniqueHandles) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  // A new drawing's space blocks have records with handles of their own.
  for (int i = 0; i < c.LayoutsCount(); ++i) {
    TciDXFBlock* b = c.GetLayout(i)->GetPaperSpaceBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->GetBlockRecord()->GetHandle(), 0u) << b->GetName();
  }
  TciDXFLayout* third = LayoutWithoutBlock(c, "Sheet");
  TciDXFLayout* fourth = LayoutWithoutBlock(c, "Detail");
  EXPECT_EQ(third->SpaceBlock(), nullptr);
  const uint64_t seed = c.HandleSeed();
  TciDXFBlock* b = third->GetPaperSpaceBlock();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetName(), "*PAPER_SPACE0");
  ExpectNewAndRegistered(c, b, seed, "third layout");
  // Asked again: the same block, no new handle.
  const uint64_t after = c.HandleSeed();
  EXPECT_EQ(third->GetPaperSpaceBlock(), b);
  EXPECT_EQ(c.HandleSeed(), after);
  EXPECT_EQ(fourth->GetBlockName(), "*PAPER_SPACE1");
  ExpectNewAndRegistered(c, fourth->GetPaperSpaceBlock(), after, "fourth layout");
  for (const auto& [h, n] : ModelHandles(c)) EXPECT_EQ(n, 1) << "handle $" << std::hex << h;
  EXPECT_EQ(c.CheckEqualHandles(nullptr), 0);
}

// Flag 2 of a block: attribute definitions, none of them constant (their
// own flag 2), as they come and go and when the block loads.
TEST(SpaceBlocks, AttributeDefinitionFlagFollowsTheDefinitions) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  TciDXFBlock* b = c.AddBlock("TAGS");
  ASSERT_NE(b, nullptr);
  auto attdef = [](int32_t flags) {
    auto* d = new TciDXFAttdef;
    d->SetFlags(flags);
    d->Tag = "T";
    return d;
  };
  b->AddEntity(new TciDXFLine);
  EXPECT_FALSE(b->GetFlags() & 2);
  TciDXFAttdef* variable = attdef(8);
  b->AddEntity(variable);
  EXPECT_TRUE(b->GetFlags() & 2);
  b->AddEntity(attdef(8));
  EXPECT_TRUE(b->GetFlags() & 2);
  TciDXFAttdef* constant = attdef(2);
  b->AddEntity(constant);
  EXPECT_FALSE(b->GetFlags() & 2);
  c.LoadBlock(b);
  EXPECT_FALSE(b->GetFlags() & 2);

  // The constant one gone, the two variable ones set the flag again; with
  // the last definition gone it clears.
  delete b->DeleteEntity(b->IndexOfEntity(constant));
  EXPECT_TRUE(b->GetFlags() & 2);
  delete b->DeleteEntity(b->IndexOfEntity(variable));
  EXPECT_TRUE(b->GetFlags() & 2);
  delete b->DeleteEntity(b->GetCount() - 1);
  EXPECT_FALSE(b->GetFlags() & 2);

  // Flags a file gave wrongly are put right by the load.
  b->SetFlags(b->GetFlags() | 2);
  b->IsLoaded = false;
  c.LoadBlock(b);
  EXPECT_FALSE(b->GetFlags() & 2);
  b->SetFlags(b->GetFlags() & ~2);
  b->IsLoaded = false;  // a loaded block takes no entity
  ASSERT_GE(b->AddEntity(attdef(0)), 0);
  b->SetFlags(b->GetFlags() & ~2);
  c.LoadBlock(b);
  EXPECT_TRUE(b->GetFlags() & 2);
}

// A loaded block is complete: an ordinary one refuses new entities (by
// AddEntity and InsertEntity, leaving its entities as they were) until it
// is cleared, while a layout's space block keeps taking them.
TEST(SpaceBlocks, ALoadedOrdinaryBlockRefusesNewEntities) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  TciDXFBlock* b = c.AddBlock("BOLT");
  ASSERT_NE(b, nullptr);
  auto* first = new TciDXFLine;
  ASSERT_EQ(b->AddEntity(first), 0);
  c.LoadBlock(b);
  ASSERT_TRUE(b->IsLoaded);
  auto late = std::make_unique<TciDXFLine>();
  if (b->AddEntity(late.get()) != -1) {
    late.release();  // the block holds it now
    FAIL() << "a loaded block took an entity by AddEntity";
  }
  if (b->InsertEntity(0, late.get())) {
    late.release();
    FAIL() << "a loaded block took an entity by InsertEntity";
  }
  ASSERT_EQ(b->GetCount(), 1);
  EXPECT_EQ(b->GetEntity(0), first);
  EXPECT_EQ(late->GetOwner(), nullptr);

  ASSERT_GE(c.LayoutsCount(), 2);
  for (int i = 0; i < c.LayoutsCount(); ++i) {
    TciDXFBlock* space = c.GetLayout(i)->GetPaperSpaceBlock();
    c.LoadBlock(space);
    ASSERT_TRUE(space->IsLoaded) << i;
    auto* line = new TciDXFLine;
    EXPECT_GE(space->AddEntity(line), 0) << i;
    EXPECT_EQ(line->GetOwner(), space) << i;
  }

  b->Clear(true);
  EXPECT_FALSE(b->IsLoaded);
  EXPECT_EQ(b->AddEntity(late.release()), 0);
}

TEST(SpaceBlocks, BlockNamesAndAnExistingBlockOfTheName) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  EXPECT_EQ(c.GetLayout(0)->GetBlockName(), "*MODEL_SPACE");
  EXPECT_EQ(c.GetLayout(1)->GetBlockName(), "*PAPER_SPACE");
  // Outside LAYOUTS, and without a drawing: a name of its own, no block.
  TciDXFLayout loose;
  loose.SetName("Loose");
  EXPECT_EQ(loose.GetBlockName(), "*[Loose]");
  EXPECT_EQ(loose.GetPaperSpaceBlock(), nullptr);
  // A block of the name that has no handles yet is taken and registered.
  auto* made = new TciDXFBlock;
  made->SetName("*PAPER_SPACE0");
  made->SetConverter(&c);
  c.Blocks()->AddEntity(made);
  ASSERT_EQ(made->GetBlockRecord()->GetHandle(), 0u);
  const uint64_t seed = c.HandleSeed();
  TciDXFLayout* l = LayoutWithoutBlock(c, "Sheet");
  EXPECT_EQ(l->GetPaperSpaceBlock(), made);
  ExpectNewAndRegistered(c, made, seed, "existing block");
}

/// The largest handle a text DXF file gives (5 and 105 groups, the
/// $HANDSEED among them), and its BLOCK_RECORD records by name.
struct TFileScan {
  uint64_t MaxHandle = 0;
  std::map<std::string, uint64_t> Records;
  std::set<uint64_t> Handles;  // of the records
};

using citest::Upper;

TFileScan ScanFile(const std::string& text) {
  TFileScan s;
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    const auto b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
    lines.push_back(b == std::string::npos ? std::string() : line.substr(b, e - b + 1));
    pos = end + 1;
  }
  bool inRecord = false;
  uint64_t handle = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string& code = lines[i];
    const std::string& value = lines[i + 1];
    if (code == "0") {
      inRecord = value == "BLOCK_RECORD";
      handle = 0;
    } else if ((code == "5" || code == "105") && !value.empty() &&
               value.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
      const uint64_t h = std::stoull(value, nullptr, 16);
      s.MaxHandle = std::max(s.MaxHandle, h);
      if (inRecord) handle = h;
    } else if (code == "2" && inRecord) {
      s.Records[Upper(value)] = handle;
      if (handle) s.Handles.insert(handle);
    }
  }
  return s;
}

std::vector<fs::path> DxfSamples() {
  std::vector<fs::path> files;
  for (const char* name : {"example_2000.dxf", "example_2007.dxf", "example_r14.dxf", "sample_2000.dxf",
                           "example_r12.dxf", "r12/Leader.dxf", "2004/Leader.dxf"})
    if (fs::exists(CorpusDir() / name)) files.push_back(CorpusDir() / name);
  return files;
}

TEST(SpaceBlocks, RecordsOfAReadDrawingAndNewBlocksNeverTakeTheFilesHandles) {
  int files = 0;
  for (const fs::path& file : DxfSamples()) {
    const std::string text = ReadAll(file);
    const TFileScan scan = ScanFile(text);
    for (bool waiting : {false, true}) {
      const std::string what = file.string() + (waiting ? " (numbered at the end)" : "");
      TciDXFConverter c(waiting);
      LoadDXF(c, text);
      TciDXFSection* blocks = c.Blocks();
      ASSERT_NE(blocks, nullptr);
      for (int i = 0; i < blocks->GetCount(); ++i) {
        auto* b = dynamic_cast<TciDXFBlock*>(blocks->GetEntity(i));
        if (!b) continue;
        const uint64_t h = b->GetBlockRecord()->GetHandle();
        EXPECT_NE(h, 0u) << what << " " << b->GetName();
        // A record the file gives keeps the file's handle (anonymous
        // names the reader numbers aside); any other is numbered after the
        // file's.
        const auto named = scan.Records.find(Upper(b->GetName()));
        if (named != scan.Records.end() && named->second) {
          EXPECT_EQ(h, named->second) << what << " " << b->GetName();
        }
        if (!scan.Handles.count(h)) {
          EXPECT_GT(h, scan.MaxHandle) << what << " " << b->GetName();
        }
      }
      const uint64_t seed = c.HandleSeed();
      EXPECT_GE(seed, scan.MaxHandle) << what;
      TciDXFBlock* made = LayoutWithoutBlock(c, "Added")->GetPaperSpaceBlock();
      ExpectNewAndRegistered(c, made, std::max(seed, scan.MaxHandle), what);
      TciDXFBlock* arrows = c.AddBlock("_ArrowTestBlock");
      ExpectNewAndRegistered(c, arrows, std::max(seed, scan.MaxHandle), what);
    }
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no DXF samples";
}

/// Each block's record handle by block name.
std::map<std::string, uint64_t> RecordHandles(TciDXFConverter& c) {
  std::map<std::string, uint64_t> m;
  for (int i = 0; c.Blocks() && i < c.Blocks()->GetCount(); ++i)
    if (auto* b = dynamic_cast<TciDXFBlock*>(c.Blocks()->GetEntity(i)))
      m[b->GetName()] = b->GetBlockRecord()->GetHandle();
  return m;
}

TEST(BlockRecordsXml, RecordsKeepTheirHandlesAndOldTextStillReads) {
  int files = 0;
  for (const fs::path& file : DxfSamples()) {
    TciDXFConverter read;
    LoadDXF(read, ReadAll(file));
    const std::map<std::string, uint64_t> want = RecordHandles(read);
    const std::string xml = read.SaveToXML();
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(xml, nullptr)) << file;
    EXPECT_EQ(RecordHandles(back), want) << file;
    // Kinds without an XML form yet (texts, hatches) do not come back:
    // from the second text on, saving what was read gives the same text.
    const std::string second = back.SaveToXML();
    TciDXFConverter third;
    ASSERT_TRUE(third.LoadFromXML(second, nullptr)) << file;
    EXPECT_EQ(RecordHandles(third), want) << file;
    EXPECT_EQ(third.SaveToXML(), second) << file;
    // Text written before records had nodes of their own: the blocks come
    // back, their records numbered after the drawing's seed.
    const std::string old = std::regex_replace(xml, std::regex("<cstBlockRecord [^>]*/>"), "");
    ASSERT_NE(old, xml) << file;
    TciDXFConverter older;
    ASSERT_TRUE(older.LoadFromXML(old, nullptr)) << file;
    const std::map<std::string, uint64_t> got = RecordHandles(older);
    ASSERT_EQ(got.size(), want.size()) << file;
    const std::map<uint64_t, int> all = ModelHandles(older);
    for (const auto& [name, h] : got) {
      EXPECT_TRUE(want.count(name)) << file << " " << name;
      ASSERT_NE(h, 0u) << file << " " << name;
      EXPECT_EQ(all.at(h), 1) << file << " " << name;  // no other entity has it
    }
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no DXF samples";
}

TEST(BlockRecordsXml, ARecordNamingNoBlockMakesItAndOneWithoutNameIsReported) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  c.AddBlock("Door");
  const std::string xml = c.SaveToXML();
  const std::regex door("<cstBlockRecord Name=\"Door\" Handle=\"\\$([0-9A-F]+)\"/>");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(xml, m, door)) << xml;
  const uint64_t handle = std::stoull(m[1].str(), nullptr, 16);
  // Only the record names "Door": reading makes the block with it.
  std::string onlyRecord = std::regex_replace(xml, std::regex("<cstBlock Name=\"Door\"[^>]*/>"), "");
  onlyRecord = std::regex_replace(onlyRecord, std::regex("<cstBlockRecord Name=\"\\*MODEL_SPACE\""),
                                  "<cstBlockRecord");
  ASSERT_EQ(onlyRecord.find("<cstBlock Name=\"Door\""), std::string::npos);
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(onlyRecord, &report));
  TciDXFBlock* b = back.BlockByName("Door");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetBlockRecord()->GetHandle(), handle);
  EXPECT_EQ(back.FindObjByHandle(handle), b->GetBlockRecord());
  std::string reported;
  report.SaveToStream(reported);
  EXPECT_NE(reported.find("Unsupported"), std::string::npos) << reported;
}

/// Every entity the tree holds, with how many lists hold it.
std::map<const TciDXFEntity*, int> Holders(TciDXFConverter& c) {
  std::map<const TciDXFEntity*, int> held;
  std::vector<TciDXFEntity*> stack{&c};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (dynamic_cast<TciDXFBlockRecords*>(e)) continue;  // a view of BLOCKS
    for (int i = 0; i < e->GetCount(); ++i)
      if (TciDXFEntity* child = e->GetEntity(i); child && ++held[child] == 1) stack.push_back(child);
  }
  return held;
}

TEST(BlockRecordsXml, EntitiesUnderARecordGoToItsBlockOnceAndARecordTakesNoneItself) {
  TciDXFConverter c;
  c.InitializeSectionsBegin();
  TciDXFBlock* door = c.AddBlock("Door");
  // Handed to a record, an entity stays with the caller: the block does
  // not hold it behind the record's back.
  TciDXFLine line;
  EXPECT_LT(door->GetBlockRecord()->AddEntity(&line), 0);
  EXPECT_EQ(door->GetCount(), 0);
  // Written under the record, a line and a named item (a section): they
  // are read into the block, each held once.
  std::string xml = c.SaveToXML();
  const std::string record = "<cstBlockRecord Name=\"Door\"";
  const std::size_t at = xml.find(record);
  ASSERT_NE(at, std::string::npos) << xml;
  const std::size_t end = xml.find("/>", at);
  xml.replace(end, 2,
              "><SubEntities><cstLine Point=\"0,0,0\" Point1=\"5,0,0\"/>"
              "<cstSection Name=\"EXTRA\"/></SubEntities></cstBlockRecord>");
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(xml, nullptr)) << xml;
  TciDXFBlock* b = back.BlockByName("Door");
  ASSERT_NE(b, nullptr);
  ASSERT_GE(b->GetCount(), 1);
  EXPECT_EQ(b->GetEntity(0)->GetEntType(), ekLine);
  for (const auto& [e, n] : Holders(back)) EXPECT_EQ(n, 1) << e->ClassName();
}

// A damaged drawing text (a fuzzer's find): a section written under a
// block record was freed while the block held it twice, and linking the
// drawing then called into the freed entity.
TEST(BlockRecordsXml, DamagedTextWithASectionUnderARecordLinksWithoutFreedEntities) {
  std::ifstream in(fs::path(QZ_SOURCE_DIR) / "src/cadlib/testdata/model_xml/dangling-entity.xml", std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TciDXFConverter c;
  TciNode report;
  ASSERT_TRUE(c.LoadFromXML(text, &report));
  for (const auto& [e, n] : Holders(c)) EXPECT_EQ(n, 1) << e->ClassName();
  c.LinkDataBase();
  c.LoadDataBase();
  c.SetLoading(false);
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  TciDXFConverter again;
  EXPECT_TRUE(again.LoadFromXML(c.SaveToXML(), nullptr));
  for (const auto& [e, n] : Holders(again)) EXPECT_EQ(n, 1) << e->ClassName();
}

// Damaged texts whose OBJECTS section came back under another name left
// the drawing without its objects section: linking it (as the text was
// read, or afterwards) read through the missing section.
TEST(BlockRecordsXml, DamagedTextThatRenamesASectionIsRefusedAndLeavesANewDrawing) {
  for (const char* name : {"renamed-objects-section.xml", "renamed-objects-section-with-mline.xml"}) {
    SCOPED_TRACE(name);
    std::ifstream in(fs::path(QZ_SOURCE_DIR) / "src/cadlib/testdata/model_xml" / name, std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TciDXFConverter c;
    TciNode report;
    EXPECT_FALSE(c.LoadFromXML(text, &report));
    c.LinkDataBase();
    c.LoadDataBase();
    c.SetLoading(false);
    ASSERT_EQ(c.LayoutsCount(), 2);
    for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
    TciDXFConverter again;
    EXPECT_TRUE(again.LoadFromXML(c.SaveToXML(), nullptr));
    EXPECT_EQ(again.LayoutsCount(), 2);
  }
}

}  // namespace
}  // namespace cadlib
