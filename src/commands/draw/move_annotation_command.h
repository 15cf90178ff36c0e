#pragma once
// Moving an annotation, a dimension's text or a surface mark (4160, 5110,
// 5400 share it): pick, then the new place of the point nearest the pick.
#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// 4160, 5110 and 5400.
void MoveAnnotationCommand(TMDIChild& window, int event);

/// Which stored point (pair index of D) of an annotation or mark the move
/// takes when it is picked at (x, y): of the points in the order the kind
/// offers them, the one strictly nearer than every other; the last of them
/// when none is. 0 for notes, multi-line notes and marks; -1 for kinds that
/// are not moved this way.
int AnnotationGrip(const tgDrawBase& element, double x, double y);

}  // namespace qz
