// The animators' scene-data contract: every field's default, and eases read by name or number.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/reflect.h"
#include "ui_effects/easy_ui_animate.h"
#include "ui_effects/rotatematerial.h"
#include "ui_effects/specbaranimator.h"

namespace {

using platform::Json;

// Reads component fields through the reflection data, the way scene data names them, and checks
// defaults and accepted ease values. The tests create a component from its TypeInfo, then get or
// set fields by name as Json through field_of and FieldInfo. An unknown name records a failure and
// yields an empty Json, so the remaining fields are still checked.
Json field_of(const platform::TypeInfo& type, const platform::Component& c, const std::string& name) {
  const platform::FieldInfo* f = type.field(name);
  EXPECT_NE(f, nullptr) << name;
  return f ? f->get(c) : Json();
}

struct Default {
  const char* field;
  Json value;
};

// The names and values here are what scene data relies on when it leaves a field out, so renaming
// a field or changing its default changes existing scenes. Eases read back as names, not numbers.
TEST(EasyUIAnimate, EveryFieldStartsAtItsDefault) {
  const platform::TypeInfo& type = ui_effects::EasyUIAnimate::static_type();
  std::unique_ptr<platform::Component> c = type.create();
  const Default defaults[] = {
      {"Move", false}, {"MoveStartX", 0.0}, {"MoveStartY", 0.0}, {"MoveEndX", 0.0}, {"MoveEndY", 0.0},
      {"MoveTime", 0.5}, {"MoveDelay", 0.0}, {"MoveIgnoreTimescale", true}, {"MoveStartOnEnable", true},
      {"MoveRepeating", false}, {"MoveDisableObjectOnComplete", false}, {"MoveDisableObject", nullptr},
      {"MoveEasy", "Linear"},
      {"Scale", false}, {"PopingEffect", false}, {"StartScale", 0.0}, {"EndScale", 1.0}, {"ScaleTime", 0.5},
      {"ScaleDelay", 0.0}, {"ScaleIgnoreTimescale", true}, {"ScaleStartInEnable", true},
      {"ScaleRepeating", false}, {"ScaleDisableObjectOnComplete", false}, {"ScaleDisableObject", nullptr},
      {"ScaleEase", "Linear"},
      {"DoColorTween", false}, {"StartColor", Json::array({1.0, 1.0, 1.0, 0.0})},
      {"EndColor", Json::array({1.0, 1.0, 1.0, 1.0})}, {"ColorIgnoreTimescale", true}, {"DoColorTime", 1.0},
      {"DoColorDelay", 1.0}, {"ColorDisableObjectOnComplete", false}, {"ColorRepeating", false},
      {"BoomerangColor", false}, {"ColorDisableObject", nullptr}, {"ColorEase", "Linear"},
      {"isImage", false}, {"isText", false}, {"isRawImage", false},
  };
  for (const Default& d : defaults) EXPECT_EQ(field_of(type, *c, d.field), d.value) << d.field;
}

TEST(SmallLoopingEffects, DefaultsAndOperation) {
  const platform::TypeInfo& scroll = ui_effects::rotatematerial::static_type();
  // The temporary component lives until the end of the whole expression, long enough for field_of
  // to read it.
  EXPECT_EQ(field_of(scroll, *scroll.create(), "scrollSpeed"), Json(-0.5));
  const platform::TypeInfo& bar = ui_effects::specbaranimator::static_type();
  EXPECT_EQ(field_of(bar, *bar.create(), "fillAmount"), Json(0.0));
  // Stops the test if the operation is missing, because the next line dereferences it.
  ASSERT_NE(bar.op("movvv"), nullptr);
  EXPECT_EQ(bar.op("movvv")->arity, 0);
}

struct EaseCase {
  Json data;
  bool accepted;
  const char* read_as;  // the name read back when accepted
};

// A name must match exactly, including its case, and a number must be a whole one within the
// enumeration. A fraction or a boolean is refused rather than converted.
TEST(EasyUIAnimate, EasesReadByNameOrNumber) {
  const platform::TypeInfo& type = ui_effects::EasyUIAnimate::static_type();
  const EaseCase cases[] = {
      {"OutBack", true, "OutBack"},
      {"InOutFlash", true, "InOutFlash"},
      {0, true, "Linear"},
      {26, true, "OutBack"},  // the enumeration's own order
      {"outback", false, ""},
      {"", false, ""},
      {99, false, ""},
      {-1, false, ""},
      {1.5, false, ""},
      {true, false, ""},
  };
  platform::NullResolver none;
  for (const EaseCase& e : cases) {
    // Each case gets a new component, so an ease accepted earlier cannot show up in the read-back
    // of a later refused one.
    std::unique_ptr<platform::Component> c = type.create();
    const std::string error = type.field("ScaleEase")->set(*c, e.data, none);
    EXPECT_EQ(error.empty(), e.accepted) << e.data.dump() << ": " << error;
    // A refused value must also leave the field at its default, Linear. For 0, which is accepted
    // as Linear, the read-back looks the same either way, so the empty error text is what proves
    // it was taken.
    const Json back = field_of(type, *c, "ScaleEase");
    EXPECT_EQ(back, Json(e.accepted ? e.read_as : "Linear")) << e.data.dump();
  }
}

}  // namespace
