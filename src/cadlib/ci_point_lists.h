#pragma once
// Point and record lists: getters and adders usable as procedure values,
// counting, scaling and resizing of pointer lists, and notify-event lists.
// Records a function allocates for a TList belong to the list's owner and are
// released with FreeMem.
#include "cadlib/ci_object.h"
#include "cadlib/ci_typed_lists.h"

namespace cadlib {

TFPoint GetPointOfPFPoint(const void* item);
/// The TFPoint 8 bytes into the item.
TFPoint GetPointOfItem(const void* item);
TFPoint GetFPointFromFPointList(const void* list, int index);
float GetItemFromSingleList(const void* list, int index);
TFPoint GetLastFPoint(const TList* list);

TFPoint* AddFPointInList(TList* list, const TFPoint& p);
TFPoint* AddFPointList(TList* list, const TFPoint& p);
TF2DPoint* AddF2DPointInList(TList* list, const TF2DPoint& p);
TF2DPoint* AddF2DPointInList(TList* list, const TFPoint& p);
int AddFPointInFPointList(void* list, const TFPoint& p);
int AddItemInSingleList(void* list, float v);
void AddFirstFPointUnique(TFPointList* list, const TFPoint& p);
void AddLastFPointUnique(TFPointList* list, const TFPoint& p);
void AddFirstF2DPointUnique(TFPointList* list, const TF2DPoint& p);
void AddLastF2DPointUnique(TFPointList* list, const TF2DPoint& p);
/// Adds the first `count` values; the rest are released when `freeRest`.
bool AddElementsToList(TList* list, int count, void* const* values, int n, bool freeRest);

int GetListCount(const TList* list, int depth);
void ScaleList(TFPointList* list, const TFPoint& scale);
void CheckListOfPFPoint(TList* dest, const TList* source);
void CheckListOfPF2DPoint(TList* dest, const TList* source);
/// Missing items are made with `make`; surplus items destroyed from the end.
using TciObjectMaker = TObject* (*)();
void CheckListOfObject(TList* dest, const TList* source, TciObjectMaker make, bool clearItems);

/// A method reference: code then object.
struct TNotifyEvent {
  void (*Code)(void* self, void* sender) = nullptr;
  void* Self = nullptr;
};
int AddNotifyEventToList(TList* list, const TNotifyEvent& e);
TNotifyEvent GetNotifyEventFromList(const TList* list, int index);
bool RemoveNotifyEventFromList(TList* list, const TNotifyEvent& e);
void ClearNotifyEventList(TList* list);

}  // namespace cadlib
