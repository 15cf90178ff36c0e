#pragma once
// Free helpers over point containers: TLists of separately allocated point,
// line, arc and method records, and the typed point and single lists. Records
// a helper allocates belong to the list's owner and are released with
// FreeMem (or ClearRecordList), never as objects.
#include <cstdint>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_typed_lists.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// Reads the point of a list item.
using TciObjProcGetFPoint = TFPoint (*)(const void* item);

/// A method reference as a notify-event list stores it: code, then object.
struct TciNotifyEvent {
  void (*Code)(void* self, TObject* sender) = nullptr;
  void* Data = nullptr;
};

// ---- getters ----
/// The point the item points to.
TFPoint GetPointOfPFPoint(const void* item);
/// The point stored 8 bytes into the item, after an 8-byte head.
TFPoint GetPointOfItem(const void* item);
/// `list` is a TFPointList.
TFPoint GetFPointFromFPointList(void* list, int index);
/// `list` is a TciSingleList; the value widened.
double GetItemFromSingleList(void* list, int index);
/// The last item's point of a TList of point records; (0, 0, 0) when empty.
TFPoint GetLastFPoint(const TList* list);

// ---- adders ----
/// Allocates a point record, adds it, copies the point in; returns the record.
TFPoint* AddFPointInList(TList* list, const TFPoint& point);
TFPoint* AddFPointList(TList* list, const TFPoint& point);
/// Allocates a 2D point record with the point (X and Y of a 3D one) and adds it.
TF2DPoint* AddF2DPointInList(TList* list, const TF2DPoint& point);
TF2DPoint* AddF2DPointInList(TList* list, const TFPoint& point);
/// `list` is a TFPointList: its Add.
int AddFPointInFPointList(void* list, const TFPoint& point);
/// `list` is a TciSingleList: its Add.
int AddItemInSingleList(void* list, float value);
/// Inserts at index 0 unless it equals the first point (eps 1e-9).
void AddFirstFPointUnique(TFPointList* list, const TFPoint& point);
/// Adds unless it equals the last point (eps 1e-9).
void AddLastFPointUnique(TFPointList* list, const TFPoint& point);
void AddFirstF2DPointUnique(TFPointList* list, const TF2DPoint& point);
void AddLastF2DPointUnique(TFPointList* list, const TF2DPoint& point);
/// Adds the first `count` of the `n` values; the rest are released with
/// FreeMem when `freeRest`, else left alone. True when anything was added;
/// false for a null list.
bool AddElementsToList(TList* list, int count, void* const* values, int n, bool freeRest);

// ---- counting, scaling, resizing ----
/// depth <= 0: the count; else the sum over non-null items taken as TLists.
int GetListCount(const TList* list, int depth);
/// Every point multiplied component-wise by `scale`.
void ScaleList(TFPointList* list, const TFPoint& scale);
/// Makes dest's count equal to source's: new point records appended, or the
/// surplus released from the end.
void CheckListOfPFPoint(TList* dest, const TList* source);
void CheckListOfPF2DPoint(TList* dest, const TList* source);
/// Copies the points of the first four records of the list into `dest`
/// (four points); a missing or nil record leaves its slot as it was.
void MakePoints4L(const TList* list, TFPoint* dest);
/// Gives the list of point records `count` records: the surplus released
/// from the end, or records of (0, 0, 0) appended, the list made when nil.
/// A count of 0 or less releases the list with its records (nil after).
void SetPFPointsListCount(TList*& list, int count);
/// Makes a new object of some class with its default state.
using TciListObjectFactory = TObject* (*)();
/// The same with objects: missing ones made by `create`; surplus ones taken
/// out, emptied first when `clearItems` and they are TLists, then destroyed.
void CheckListOfObject(TList* dest, const TList* source, TciListObjectFactory create, bool clearItems);

// ---- notify-event lists ----
int AddNotifyEventToList(TList* list, const TciNotifyEvent& event);
TciNotifyEvent GetNotifyEventFromList(const TList* list, int index);
/// Removes the first registration with the same code and object.
bool RemoveNotifyEventFromList(TList* list, const TciNotifyEvent& event);
void ClearNotifyEventList(TList* list);

}  // namespace cadlib
