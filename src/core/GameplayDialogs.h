#pragma once
// The gameplay dialogs as the floors under them see them: combat opens the failure dialog when the
// player's shared hit points run out.
namespace cb {

class GameplayDialogs {
  public:
    virtual void Dia_Failed() = 0;

  protected:
    virtual ~GameplayDialogs() = default;
};

}  // namespace cb
