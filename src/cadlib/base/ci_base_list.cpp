#include "cadlib/base/ci_base_list.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cadlib/base/ci_comparer.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_text.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

static const TClassInfo kInterfaced{"TciInterfacedObject", TObject::StaticClass()};
static const TClassInfo kBaseList{"TciBaseList", &kInterfaced};
TClass TciInterfacedObject::StaticClass() { return &kInterfaced; }
TClass TciBaseList::StaticClass() { return &kBaseList; }

int TciBaseList::ItemSizeOf(TciListType t) {
  switch (t) {
    case ltFPoint: return 24;
    case ltF2DPoint: return 16;
    case ltDouble: case ltFloat: case ltInt64: return 8;
    case ltSingle: case ltInteger: return 4;
    case ltList: case ltPointer: return int(sizeof(void*));
    case ltHashItem: return 16;
    case ltNil: return int(sizeof(void*));
    default: return 4;
  }
}
const char* TciBaseList::XMLTypeName(TciListType t) {
  switch (t) {
    case ltFPoint: return "FPoint";
    case ltF2DPoint: return "F2DPoint";
    case ltDouble: return "Double";
    case ltSingle: return "Single";
    case ltFloat: return "Float";
    case ltInt64: return "Int64";
    case ltInteger: return "Int";
    case ltPointer: return "Pointer";
    default: return "";
  }
}

TciBaseList::~TciBaseList() { std::free(block_); }

void TciBaseList::Init() {
  item_size_ = ItemSizeOf(GetListType());
  duplicates_ = dupAccept;
  sorted_ = false;
  SetDefaultCompareProc(compare_);
}
void TciBaseList::Init(int count, int capacity) {
  Init();
  SetCapacity(count > capacity ? count : capacity);
  SetCount(count);
}

int TciBaseList::ComparePointers(const void* a, const void* b) { return compare_.Code(compare_.Self, a, b); }
void TciBaseList::SetDefaultCompareProc(TciCompareProc& proc) {
  proc.Code = CmpItemAddresses;
  proc.Self = nullptr;
}
void TciBaseList::SetProcCompare(TciCompareProc proc) {
  if (!proc.Code) SetDefaultCompareProc(proc);
  compare_ = proc;
}
void TciBaseList::SetSorted(bool value) {
  if (value != sorted_ && value) Sort(13);
  sorted_ = value;
}
void TciBaseList::Assign(const TciBaseList* source) {
  if (!source || source->GetListType() != GetListType()) return;
  SetCount(source->count_);
  SetSorted(source->sorted_);
  SetDuplicates(source->duplicates_);
  if (count_ > 0) std::memcpy(block_, source->block_, std::size_t(count_) * item_size_);
}
void TciBaseList::Clear(bool freeBlock) {
  count_ = 0;
  if (freeBlock) SetCapacity(0);
}
static bool HoldsPointers(TciListType t) { return t == ltNil || t == ltList || t == ltPointer; }
bool TciBaseList::CopyFrom(const TList* list, TciCopyMode mode) {
  if (!HoldsPointers(GetListType()) || !list) return false;
  int old = mode == cmAppend ? count_ : 0;
  SetCount(old + list->Count());
  if (!block_ || list->Count() == 0) return false;
  for (int i = 0; i < list->Count(); ++i) {
    void* p = list->Get(i);
    std::memcpy(GetItemBase(old + i), &p, sizeof p);
  }
  if (sorted_) Sort(13);
  return true;
}
bool TciBaseList::CopyTo(TList* list, TciCopyMode mode) const {
  if (!HoldsPointers(GetListType()) || !list) return false;
  int old = mode == cmAppend ? list->Count() : 0;
  list->SetCount(old + count_);
  if (!block_ || count_ == 0) return false;
  for (int i = 0; i < count_; ++i) {
    void* p;
    std::memcpy(&p, GetItemBase(i), sizeof p);
    list->Put(old + i, p);
  }
  return true;
}

void TciBaseList::SetCapacity(int n) {
  if (n < 0) n = 0;
  if (n == capacity_) return;
  if (n == 0) {
    std::free(block_);
    block_ = nullptr;
  } else {
    auto* nb = static_cast<uint8_t*>(std::realloc(block_, std::size_t(n) * item_size_));
    if (!nb) throw std::bad_alloc();
    if (n > capacity_) std::memset(nb + std::size_t(capacity_) * item_size_, 0, std::size_t(n - capacity_) * item_size_);
    block_ = nb;
  }
  capacity_ = n;
  if (count_ > n) count_ = n;
}
void TciBaseList::SetCountNoInitFini(int n) {
  if (n < 0) n = 0;
  if (n > count_ && n > capacity_) {
    int d = n > 64 ? n / 4 : n < 9 ? 4 : 16;
    SetCapacity(n + d);
  }
  count_ = n;
}

bool TciBaseList::FindBase(const void* p, int& index) {
  if (sorted_) {
    int lo = 0, hi = count_ - 1;
    bool found = false;
    while (lo <= hi) {
      int mid = int(unsigned(lo + hi) >> 1);
      int c = ComparePointers(GetItemBase(mid), p);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) {
          found = true;
          if (duplicates_ != dupAccept) lo = mid;
        }
      }
    }
    index = lo;
    return found;
  }
  for (int i = 0; i < count_; ++i)
    if (ComparePointers(GetItemBase(i), p) == 0) {
      index = i;
      return true;
    }
  index = count_;
  return false;
}
int TciBaseList::IndexOfBase(const void* p) {
  int i = 0;
  return FindBase(p, i) ? i : -1;
}
int TciBaseList::RemoveBase(const void* p) {
  int i = IndexOfBase(p);
  if (i >= 0) Delete(i);
  return i;
}
namespace {
// A copy of one item: on the stack for the usual sizes (lists of points
// and numbers grow by one item at a time, often).
class TItemCopy {
 public:
  TItemCopy(const void* p, std::size_t size) {
    uint8_t* to = small_;
    if (size > sizeof small_) {
      large_.resize(size);
      to = large_.data();
    }
    if (size) std::memcpy(to, p, size);
  }
  const uint8_t* data() const { return large_.empty() ? small_ : large_.data(); }

 private:
  uint8_t small_[64];
  std::vector<uint8_t> large_;
};
}  // namespace

int TciBaseList::AddBase(const void* p) {
  // Copy first: p may point into the block, which growing can move.
  const TItemCopy item(p, item_size_);
  if (sorted_) {
    int index = 0;
    if (FindBase(item.data(), index) && duplicates_ != dupAccept) return index;
    sorted_ = false;
    InsertBase(index, item.data());
    sorted_ = true;
    return index;
  }
  if (duplicates_ == dupIgnore) {
    int index = 0;
    if (FindBase(item.data(), index)) return index;
  }
  SetCount(count_ + 1);
  std::memcpy(GetItemBase(count_ - 1), item.data(), item_size_);
  return count_ - 1;
}
void TciBaseList::InsertBase(int i, const void* p) {
  const TItemCopy item(p, item_size_);
  sorted_ = false;
  if (i < 0) i = 0;
  if (i > count_) i = count_;
  SetCount(count_ + 1);
  std::memmove(GetItemBase(i + 1), GetItemBase(i), std::size_t(count_ - 1 - i) * item_size_);
  std::memcpy(GetItemBase(i), item.data(), item_size_);
}
void TciBaseList::Delete(int i, int n) {
  if (i < 0 || i >= count_ || n <= 0) return;
  if (n > count_ - i) n = count_ - i;
  std::memmove(GetItemBase(i), GetItemBase(i + n), std::size_t(count_ - i - n) * item_size_);
  count_ -= n;
}
void TciBaseList::AppendArrayBase(const void* p, int n) {
  if (sorted_ || n <= 0 || !p) return;
  int old = count_;
  SetCount(count_ + n);
  std::memcpy(GetItemBase(old), p, std::size_t(n) * item_size_);
}
void TciBaseList::AppendDynArray(const TciBaseList* other) {
  if (other) AppendDynArray(other, 0, other->count_);
}
void TciBaseList::AppendDynArray(const TciBaseList* other, int start, int n) {
  if (!other || other->GetListType() != GetListType() || start < 0 || n <= 0 || start + n > other->count_) return;
  std::vector<uint8_t> tmp(static_cast<const uint8_t*>(other->GetItemBase(start)),
                           static_cast<const uint8_t*>(other->GetItemBase(start)) + std::size_t(n) * item_size_);
  AppendArrayBase(tmp.data(), n);
}
bool TciBaseList::IsEqual(TciBaseList* other, TciCompareProc* cmp) {
  if (!other || other->count_ != count_ || other->GetListType() != GetListType()) return false;
  for (int i = 0; i < count_; ++i) {
    int c = cmp && cmp->Code ? cmp->Code(cmp->Self, GetItemBase(i), other->GetItemBase(i))
                             : ComparePointers(GetItemBase(i), other->GetItemBase(i));
    if (c != 0) return false;
  }
  return true;
}
bool TciBaseList::IsItemsUnique() const {
  for (int i = 0; i < count_; ++i)
    for (int j = i + 1; j < count_; ++j)
      if (std::memcmp(GetItemBase(i), GetItemBase(j), item_size_) == 0) return false;
  return true;
}
void TciBaseList::SwapItems(int i, int j, void* buffer) {
  std::vector<uint8_t> tmp;
  if (!buffer) {
    tmp.resize(item_size_);
    buffer = tmp.data();
  }
  if (i == j) return;
  std::memcpy(buffer, GetItemBase(i), item_size_);
  std::memcpy(GetItemBase(i), GetItemBase(j), item_size_);
  std::memcpy(GetItemBase(j), buffer, item_size_);
}
void TciBaseList::Flip() {
  for (int i = 0; i <= (count_ - 1) / 2 && count_ > 0; ++i) SwapItems(i, count_ - 1 - i);
}
void TciBaseList::FillChar(uint8_t b) {
  if (count_ > 0) std::memset(block_, b, std::size_t(count_) * item_size_);
}
void TciBaseList::CyclicShiftLeft(int n) {
  if (n < 0 || count_ == 0) return;
  int k = n % count_;
  if (k == 0) return;
  std::vector<uint8_t> tmp(block_, block_ + std::size_t(count_) * item_size_);
  for (int i = 0; i < count_; ++i)
    std::memcpy(GetItemBase((i + k) % count_), tmp.data() + std::size_t(i) * item_size_, item_size_);
}
void TciBaseList::CyclicShiftRight(int n) { CyclicShiftLeft(count_ - n); }

void TciBaseList::Sort(int l, int r, int threshold) {
  if (l < 0 || r >= count_ || l >= r) return;
  std::vector<uint8_t> tmp(item_size_), pivot(item_size_);
  SortRange(l, r, threshold, tmp.data(), pivot.data());
}
void TciBaseList::SortRange(int l, int r, int t, uint8_t* tmp, uint8_t* pivot) {
  if (l >= r) return;
  if (r - l <= t - 1) {
    for (int i = l; i < r; ++i) {
      int m = i;
      for (int j = i + 1; j <= r; ++j)
        if (ComparePointers(GetItemBase(j), GetItemBase(m)) < 0) m = j;
      SwapItems(i, m, tmp);
    }
    return;
  }
  std::memcpy(pivot, GetItemBase((l + r) / 2), item_size_);
  int i = l, j = r;
  do {
    while (ComparePointers(GetItemBase(i), pivot) < 0) ++i;
    while (ComparePointers(pivot, GetItemBase(j)) < 0) --j;
    if (i <= j) {
      SwapItems(i, j, tmp);
      ++i;
      --j;
    }
  } while (i <= j);
  SortRange(l, j, t, tmp, pivot);
  SortRange(i, r, t, tmp, pivot);
}

std::string TciBaseList::ToStr() const {
  std::string s;
  char buf[64];
  for (int i = 0; i < count_; ++i) {
    if (i) s += '|';
    const void* p = GetItemBase(i);
    switch (GetListType()) {
      case ltFPoint: s += FPointToStr(*static_cast<const TFPoint*>(p), '.'); break;
      case ltF2DPoint: s += FPointToStr(MakeFPointFrom2D(*static_cast<const TF2DPoint*>(p)), '.'); break;
      case ltDouble: case ltFloat: s += DoubleToStr(*static_cast<const double*>(p), '.'); break;
      case ltSingle: s += DoubleToStr(*static_cast<const float*>(p), '.'); break;
      case ltInt64: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*static_cast<const int64_t*>(p))); s += buf; break;
      case ltInteger: std::snprintf(buf, sizeof buf, "%d", *static_cast<const int32_t*>(p)); s += buf; break;
      default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        std::snprintf(buf, sizeof buf, "%X", v);
        s += buf;
      }
    }
  }
  return s;
}
namespace {

// One item of a list type from its text (as `FromStr` reads each piece).
void ParseItem(TciListType type, const std::string& s, void* p, int itemSize) {
  int code = 0;
  switch (type) {
    case ltFPoint: {
      TFPoint pt;
      StrToFPoint(s, pt, '.');
      *static_cast<TFPoint*>(p) = pt;
      break;
    }
    case ltF2DPoint: {
      TFPoint pt;
      StrToFPoint(s, pt, '.');
      *static_cast<TF2DPoint*>(p) = {pt.X, pt.Y};
      break;
    }
    case ltDouble: case ltFloat: *static_cast<double*>(p) = StrToVal(s, code); break;
    case ltSingle: *static_cast<float*>(p) = float(StrToVal(s, code)); break;
    case ltInt64: {
      char* end = nullptr;
      long long v = std::strtoll(s.c_str(), &end, 10);
      *static_cast<int64_t*>(p) = (end && *end == 0 && !s.empty()) ? v : 0;
      break;
    }
    case ltInteger: {
      char* end = nullptr;
      long v = std::strtol(s.c_str(), &end, 10);
      *static_cast<int32_t*>(p) = (end && *end == 0 && !s.empty()) ? int32_t(v) : 0;
      break;
    }
    default: {
      char* end = nullptr;
      unsigned long v = std::strtoul(s.c_str(), &end, 16);
      uint64_t w = (end && *end == 0 && !s.empty()) ? v : 0;
      std::memset(p, 0, itemSize);
      std::memcpy(p, &w, std::min<std::size_t>(sizeof w, std::size_t(itemSize)));
    }
  }
}

}  // namespace

void TciBaseList::FromStr(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (text.empty()) parts.clear();
  SetCount(int(parts.size()));
  for (int i = 0; i < count_; ++i) {
    void* p = GetItemBase(i);
    ParseItem(GetListType(), parts[std::size_t(i)], p, item_size_);
  }
}

bool TciBaseList::ToXML(TciNode* node, const std::string&) const {
  const char* type = XMLTypeName(GetListType());
  if (!node || !*type) return false;
  node->AddAttribNV("Type", type);
  node->AddAttribNV("Count", std::to_string(count_));
  node->AddAttribNV("Values", ToStr());
  return true;
}

bool TciBaseList::FromXML(TciNodeSample* node) {
  const char* type = XMLTypeName(GetListType());
  if (!node || !*type) return false;
  if (TciNodeSample* t = node->GetAttributeByName("Type"); t && !ciSameText(t->GetValueAsStr(), type))
    return false;
  SetCount(0);
  const int children = node->GetChildNodeCount();
  if (TciNodeSample* c = node->GetAttributeByName("Count")) SetCapacity(std::max(0, c->GetValueAsInt()));
  else SetCapacity(children);
  if (TciNodeSample* v = node->GetAttributeByName("Values")) FromStr(v->GetValueAsStr());
  std::vector<uint8_t> item(std::size_t(std::max(item_size_, 1)));
  for (int i = 0; i < children; ++i) {
    TciNodeSample* child = node->GetChildNode(i);
    TciNodeSample* first = child && child->GetAttributeNodesCount() > 0 ? child->GetAttribNode(0) : nullptr;
    if (!first) continue;
    std::fill(item.begin(), item.end(), uint8_t(0));
    ParseItem(GetListType(), first->GetValueAsStr(), item.data(), item_size_);
    AddBase(item.data());
  }
  return true;
}

}  // namespace cadlib
