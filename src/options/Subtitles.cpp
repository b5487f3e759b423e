/*
 * Polls the watched labels each frame, copies a changed text into the caption and restarts its
 * countdown. When several labels change in one frame, the last in sources wins.
 */
#include "options/Subtitles.h"

#include "options/PlayerSettings.h"

namespace cb {

void Subtitles::describe(Type<Subtitles>& t) {
    t.field("sources", &Subtitles::sources)
        .field("caption", &Subtitles::caption)
        .field("plate", &Subtitles::plate)
        .field("seconds", &Subtitles::seconds);
}

void Subtitles::onStart() {
    seen_.assign(sources.size(), std::string());
    left_ = 0;
    if (Object* p = plate.get()) p->setActive(false);
}

void Subtitles::onFrame() {
    // Texts set before play began (the statement at the scene's start) are captioned too.
    for (std::size_t i = 0; i < sources.size() && i < seen_.size(); ++i) {
        const Text* t = sources[i].get();
        if (!t || t->text == seen_[i]) continue;
        // Recorded before the empty check, so a label that is cleared and then given the same text
        // again is captioned again.
        seen_[i] = t->text;
        if (t->text.empty()) continue;
        if (Text* c = caption.get()) c->text = t->text;
        left_ = seconds;
    }
    // Runs down even with subtitles off, so switching them on shows only what remains of a
    // caption.
    left_ -= clock().unscaledDeltaTime();
    const bool show = left_ > 0 && PlayerSettings::of(engine()).values().subtitles;
    if (Object* p = plate.get(); p && p->activeSelf() != show) p->setActive(show);
}

}  // namespace cb
