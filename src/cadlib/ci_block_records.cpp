#include "cadlib/ci_block_records.h"

namespace cadlib {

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
  return t;
}

void TciDXFConverter::InitializeSectionsBegin() {
  for (const char* name : {"LTYPE", "LAYER", "STYLE", "DIMSTYLE"}) Table(name, true);
  BlockRecords(true);
  Table("VPORT", true);
}

}  // namespace cadlib
