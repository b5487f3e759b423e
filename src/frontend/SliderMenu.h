#pragma once
// A horizontal strip of thumbnails that snaps to the nearest one and enlarges it; next and previous
// buttons move the target one thumbnail along. Every easing here is a fixed fraction per frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace cb {

class SliderMenu : public Component {
  public:
    Ref<Canvas> YourCanvas;
    std::int32_t SlidesInView = 0;
    // Played once on this object's audio source by the next and previous buttons.
    AssetRef<AudioClip> buttonSound;
    bool Enable_Show_ScrollBar = false;
    // The strip's scroll position, 0 to 1.
    Ref<Scrollbar> HorizontalScrollBar;
    bool ShowButtons = false;
    AssetRef<Sprite> ButtonSprite;
    // The target scroll position, 0 to 1.
    float k = 0;
    // A next or previous button moved the target.
    bool ButtonClicked = false;
    AssetRef<Sprite> Background;
    Ref<RectTransform> ScrollContent;
    // In strip order.
    std::vector<Ref<Object>> LevelThumbnails;
    std::string SlidesNamePrefix = "Button 0";
    float Element_Width = 100;
    float Element_Height = 100;
    float Element_Margin = 0;
    float Element_Scale = 1;
    float Transition_In = 0.1f;
    float Transition_Out = 0.1f;
    Color PreviousSlideColor = Color::white();
    Color ActiveSlideColor = Color::white();
    Color NextSlideColor = Color::white();
    // Desktop mode: the scrollbar is not snapped on its own.
    bool DesktopPlatform = false;
    // The number of thumbnails - 1, and the scroll distance between neighbours, 1 / n.
    float n = 0;
    float ScrollSteps = 0;

    static void describe(Type<SliderMenu>& t);
    void onStart() override;
    void onFrame() override;

    void NextButton();
    void PreviousButton();
    void ContentDrag();

  private:
    // The thumbnail whose window holds a scroll position, or -1.
    int thumbnailAt(float position) const;
    void click();
};

}  // namespace cb
