#include "cadlib/model/ci_block_records.h"

#include "cadlib/model/ci_model_text.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using modeltext::AttrText;

namespace {
const TClassInfo kBlockRecord{"TciDXFBlockRecord", TciDXFObjectEntity::StaticClass()};
const TClassInfo kBlockRecords{"TciDXFBlockRecords", TciDXFTable::StaticClass()};
}  // namespace

TClass TciDXFBlockRecord::StaticClass() { return &kBlockRecord; }
TClass TciDXFBlockRecords::StaticClass() { return &kBlockRecords; }

TciDXFConverter* TciDXFBlockRecord::GetConverter() const {
  return block_ ? block_->GetConverter() : TciDXFObjectEntity::GetConverter();
}

TciDXFBlockRecord* TciDXFBlock::GetBlockRecord() const {
  if (!record_) {
    record_ = new TciDXFBlockRecord(const_cast<TciDXFBlock*>(this));
    record_->SetOwner(GetOwner());
  }
  return record_;
}

void TciDXFBlock::CheckAttdefFlag(const TciDXFEntity* leaving) {
  bool seen = false, constant = false;
  for (int i = 0; i < GetCount() && !constant; ++i) {
    const TciDXFEntity* e = GetEntity(i);
    if (!e || e == leaving || e->GetEntType() != ekAttdef) continue;
    seen = true;
    constant = e->GetFlags() & 2;
  }
  flags_ = seen && !constant ? flags_ | 2 : flags_ & ~2;
}

void TciDXFBlock::LoadedInternal(TciDXFConverter* conv) {
  CheckAttdefFlag();
  // A reference's drawing is read the first time the block loads.
  if (!IsLoaded) LoadXref(conv);
  IsLoaded = true;
  // A block the file gave no record of (or one made before the reading,
  // whose handle went back) has its record numbered with the block, once
  // the drawing has the BLOCK_RECORD table.
  if (conv && conv->BlockRecords(false) && GetBlockRecord()->GetHandle() == 0) conv->SetHandle(GetBlockRecord());
}

int TciDXFBlockRecord::ToXMLNode(TciNode* node, uint32_t modes) {
  node->AddAttribNV("Name", GetName());
  int n = TciDXFObjectEntity::ToXMLNode(node, modes) + 1;
  return node->RemoveAttributeByName("Layer", true) ? n - 1 : n;
}

int TciDXFBlockRecord::FromXMLSubEntities(TciNodeSample* node, TciNode* report) {
  return block_ ? block_->FromXMLSubEntities(node, report) : 0;
}

int TciDXFBlockRecord::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                   TciNode* report) {
  int r = TciDXFObjectEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == 6) {  // Name
    SetName(AttrText(node));
    return 0;
  }
  return -1;
}

int TciDXFBlockRecords::FromXMLSubEntities(TciNodeSample* node, TciNode* report) {
  TciDXFConverter* conv = GetConverter();
  TciDXFSection* blocks = Section();
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (c->GetNodeType() != ntElement) continue;
    TciNodeSample* na = c->GetAttributeByName("Name");
    const std::string name = na ? AttrText(na) : std::string();
    if (name.empty() || !blocks || !conv) {
      TciListObject::AddErrorUnsupported(report, true, c);
      continue;
    }
    TciDXFBlock* b = conv->BlockByName(name);
    if (!b) {
      b = new TciDXFBlock;
      b->SetName(name);
      b->SetConverter(conv);
      if (blocks->AddEntity(b) < 0) {
        delete b;
        continue;
      }
    }
    b->GetBlockRecord()->FromXML(static_cast<TciNode*>(c), report);
  }
  return 0;
}

TciDXFSection* TciDXFBlockRecords::Section() const {
  TciDXFConverter* c = GetConverter();
  return c ? c->Blocks() : nullptr;
}

int TciDXFBlockRecords::GetCount() const {
  TciDXFSection* s = Section();
  return s ? s->GetCount() : 0;
}

TciDXFEntity* TciDXFBlockRecords::GetEntity(int i) const {
  TciDXFSection* s = Section();
  auto* b = s ? dynamic_cast<TciDXFBlock*>(s->GetEntity(i)) : nullptr;
  return b ? b->GetBlockRecord() : nullptr;
}

TciDXFEntity* TciDXFBlockRecords::FindEntByName(const std::string& name) const {
  TciDXFSection* s = Section();
  auto* b = s ? dynamic_cast<TciDXFBlock*>(s->FindEntByName(name)) : nullptr;
  return b ? b->GetBlockRecord() : nullptr;
}

bool TciDXFBlockRecords::InsertEntity(int index, TciDXFEntity* e) {
  TciDXFSection* s = Section();
  auto* r = dynamic_cast<TciDXFBlockRecord*>(e);
  return s && r && r->GetBlock() && s->InsertEntity(index, r->GetBlock());
}

TciDXFEntity* TciDXFBlockRecords::DeleteEntity(int i) {
  TciDXFSection* s = Section();
  auto* b = s ? dynamic_cast<TciDXFBlock*>(s->GetEntity(i)) : nullptr;
  if (!b) return nullptr;
  s->DeleteEntity(i);
  return b->GetBlockRecord();
}

TciDXFBlockRecords* TciDXFConverter::BlockRecords(bool create) {
  if (auto* known = dynamic_cast<TciDXFBlockRecords*>(blockRecords_)) return known;
  if (!tables_) return nullptr;
  auto* t = dynamic_cast<TciDXFBlockRecords*>(tables_->FindEntByName("BLOCK_RECORD"));
  if (t || !create) return t;
  t = new TciDXFBlockRecords;
  t->SetConverter(this);
  tables_->AddEntity(t);
  SetHandle(t);
  // The records of the blocks there are take their handles with it.
  for (int i = 0; i < t->GetCount(); ++i)
    if (TciDXFEntity* r = t->GetEntity(i); r && r->GetHandle() == 0) SetHandle(r);
  return t;
}

void TciDXFConverter::InitializeSectionsBegin() {
  for (const char* name : {"LTYPE", "LAYER", "STYLE", "DIMSTYLE"}) Table(name, true);
  BlockRecords(true);
  Table("VPORT", true);
}

}  // namespace cadlib
