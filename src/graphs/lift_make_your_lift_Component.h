#pragma once
// Carries a lift_make_your_lift graph. BOTTOM and TOP, the keys that send the car down and up, are the
// graph's exposed variables; the scene sets them on the component.
#include "graphs/GraphWrapper.h"
#include "graphs/lift_make_your_lift.h"

namespace cb {

class lift_make_your_lift_Component : public GraphWrapper<lift_make_your_lift> {
  public:
    static void describe(Type<lift_make_your_lift_Component>& t);

    Key BOTTOM() const;
    void BOTTOM(Key key);
    Key TOP() const;
    void TOP(Key key);

  private:
    static Key& bottomOf(lift_make_your_lift_Component& c);
    static Key& topOf(lift_make_your_lift_Component& c);
    Key droppedKey_ = Key::None;  // where the keys go once the graph is dropped
};

}  // namespace cb
