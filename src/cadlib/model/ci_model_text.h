#pragma once
// Small helpers the model's source files share: class tests, letter case,
// and the text forms of colours, points, numbers and handles in the
// drawing's XML.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFEntity;
class TciDXFLayer;
class TciNodeSample;

namespace modeltext {

/// True when the entity is of the class or derives from it.
bool IsA(const TciDXFEntity* e, TClass cls);
std::string Upper(std::string s);
bool SameText(const std::string& a, const std::string& b);
/// An index as its number, a true colour as "RGB(r,g,b)"; a colour with a
/// colour-book name "kind;value;name" (the colour record's text form), which
/// reading also takes without a name.
std::string ColorToText(const TciColorCAD& c);
bool TextToColor(const std::string& s, TciColorCAD& c);
std::string PointText(const TFPoint& p);
bool TextPoint(const std::string& s, TFPoint& p);
std::string DoubleText(double v);
/// False for an empty, malformed or infinite number.
bool TextDouble(const std::string& s, double& v);
/// Numbers parted by commas (spaces around each allowed), as the XML forms
/// write lists of sizes and parameters; false at the first that does not
/// read. An empty text is an empty list.
bool TextDoubleList(const std::string& s, std::vector<double>& list);
/// "$" and the hexadecimal digits.
std::string HandleText(uint64_t h);
bool TextHandle(const std::string& s, uint64_t& h);
std::string AttrText(TciNodeSample* n);
/// The box holding both (a bad box adds nothing).
TFRect Union(TFRect a, const TFRect& b);
TFRect PointBox(const TFPoint& p);
/// The box of the eight corners of a box under a matrix.
TFRect BoxXMat(const TFRect& r, const TFMatrix& m);
/// Layer 0, whose entities in a block take the insert's layer.
bool IsLayer0(const TciDXFLayer* l);

}  // namespace modeltext
}  // namespace cadlib
