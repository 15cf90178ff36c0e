#include "cadlib/base/ci_fast_cast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cadlib {
namespace {

// A tree like the library's: a root, kinds below kinds, and a class with a
// second base (its part of the object lies past the first's).
struct TRoot {
  virtual ~TRoot() = default;
  int R = 0;
};
struct TPen : TRoot {
  double P = 0;
};
struct TLine : TPen {
  double L = 0;
};
struct TText : TRoot {
  int T = 0;
};
struct TMixin {
  virtual ~TMixin() = default;
  double M[3] = {};
};
struct TPoly : TPen, TMixin {
  int N = 0;
};
struct TPolyPlus : TPoly {};

// The same questions asked again and again in a mixed order, as a walk over
// entities asks them: each answer is dynamic_cast's.
TEST(FastCast, AnswersAsDynamicCastForEveryClassAskedAgain) {
  std::vector<std::unique_ptr<TRoot>> all;
  for (int round = 0; round < 3; ++round) {
    all.push_back(std::make_unique<TRoot>());
    all.push_back(std::make_unique<TLine>());
    all.push_back(std::make_unique<TPoly>());
    all.push_back(std::make_unique<TText>());
    all.push_back(std::make_unique<TPen>());
    all.push_back(std::make_unique<TPolyPlus>());
  }
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& o : all) {
      TRoot* p = o.get();
      EXPECT_EQ(FastCast<TPen>(p), dynamic_cast<TPen*>(p));
      EXPECT_EQ(FastCast<TLine>(p), dynamic_cast<TLine*>(p));
      EXPECT_EQ(FastCast<TText>(p), dynamic_cast<TText*>(p));
      EXPECT_EQ(FastCast<TPoly>(p), dynamic_cast<TPoly*>(p));
      // The second base: a cross cast whose answer is not the pointer.
      EXPECT_EQ(FastCast<TMixin>(p), dynamic_cast<TMixin*>(p));
      const TRoot* c = p;
      EXPECT_EQ(FastCast<const TMixin>(c), dynamic_cast<const TMixin*>(c));
      EXPECT_EQ(FastCast<const TLine>(c), dynamic_cast<const TLine*>(c));
    }
  auto* poly = static_cast<TPoly*>(all[2].get());
  TMixin* mixin = FastCast<TMixin>(static_cast<TRoot*>(poly));
  ASSERT_NE(mixin, nullptr);
  EXPECT_NE(static_cast<void*>(mixin), static_cast<void*>(poly));
  // Back from the second base to the whole object.
  EXPECT_EQ(FastCast<TPoly>(mixin), poly);
  EXPECT_EQ(FastCast<TPoly>(static_cast<TRoot*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace cadlib
