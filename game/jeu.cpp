#include "game/jeu.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "shell/gagne.h"

namespace {

// The target's places, as texts converted at each use. 2000 stands twice in each table and 5000
// in neither: the target takes one of 4 x 8 places, never its starting one.
constexpr std::array<std::string_view, 5> tops{"1000", "2000 ", "3000 ", "4000 ", "2000"};
constexpr std::array<std::string_view, 9> lefts{
    "1000", "2000 ", "3000 ", "4000 ", "2000", "6000", "7000", "8000", "9000"};

// One entry of a table, at an index drawn afresh from the re-seeded generator. The product is
// kept in double precision: rounded to a single, the largest draw times 5 would make 5.
template <std::size_t N> float drawFrom(const std::array<std::string_view, N>& table)
{
    forms::reseed();
    const float r = forms::rnd();
    const double index = std::floor(forms::checked(double(r) * float(N)));
    return forms::toSingle(table[std::size_t(index)]);
}

// The play field holds a ball's top-left corner between these limits, in twips; a ball exactly
// on a limit is inside.
constexpr float topLimit = 0, leftLimit = 0, bottomLimit = 6200, rightLimit = 10200;
constexpr double stepTwips = 200;

} // namespace

jeu::jeu()
    : Form({.caption = "Ivrandel",
        .backColor = forms::colour::menuText,
        .icon = pictures::jeuIcon,
        .width = 11880,
        .height = 8595,
        .windowState = forms::WindowState::maximised,
        .maxButton = false,
        .minButton = false,
        .mousePointer = 99,
        .mouseIcon = pictures::pointer,
        .startUpPosition = 3,
        // Each load is a new game: closed, the window unloads, and the next show loads it afresh.
        .spokenOnLoad = "Partie commencée."})
{
}

void jeu::addToScore(double points)
{
    Label1.Caption = forms::toText(forms::checked(forms::leadingNumber(std::string(Label1.Caption)) + points));
}

double jeu::score() const
{
    return forms::toNumber(std::string(Label1.Caption));
}

void jeu::Image1_MouseMove(int, int, float, float)
{
    if (score() > 50)
        zarn.Visible = true;
    if (score() > 100) {
        jeu::instance().Visible = false;
        gagné::instance().Visible = true;
    }
    Image1.Top = drawFrom(tops);
    Image1.Left = drawFrom(lefts);
    addToScore(+1);
}

void jeu::glomo_MouseMove(int, int, float, float)
{
    contact();
}
void jeu::zarn_MouseMove(int, int, float, float)
{
    contact();
}

void jeu::contact()
{
    addToScore(-1);
    if (score() < 1) {
        // Everything stops and vanishes before the box, which then stands over a window that
        // shows only its background and the final score.
        for (forms::Timer* t : {&h1, &g1, &b1, &d1, &h2, &g2, &b2, &d2, &Timer1, &Timer2})
            t->Enabled = false;
        zarn.Visible = false;
        glomo.Visible = false;
        Image1.Visible = false;
        forms::msgBox("Désolé vous avez perdu!", forms::style::information, "C'est tout!");
    }
}

// One diagonal step: each place goes through its text and back, in double precision, and is
// rounded to a single as it is written; Top first, then Left.
void jeu::step(forms::PictureBox& ball, double down, double right)
{
    ball.Top = forms::toSingle(forms::leadingNumber(forms::toText(float(ball.Top))) + down);
    ball.Left = forms::toSingle(forms::leadingNumber(forms::toText(float(ball.Left))) + right);
}

void jeu::h1_Timer()
{
    step(glomo, -stepTwips, -stepTwips);
}
void jeu::b1_Timer()
{
    step(glomo, +stepTwips, +stepTwips);
}
void jeu::d1_Timer()
{
    step(glomo, -stepTwips, +stepTwips);
}
void jeu::g1_Timer()
{
    step(glomo, +stepTwips, -stepTwips);
}
void jeu::h2_Timer()
{
    step(zarn, -stepTwips, -stepTwips);
}
void jeu::b2_Timer()
{
    step(zarn, +stepTwips, +stepTwips);
}
void jeu::d2_Timer()
{
    step(zarn, -stepTwips, +stepTwips);
}
void jeu::g2_Timer()
{
    step(zarn, +stepTwips, -stepTwips);
}

// A bounce controller's tick. The first limit crossed, in the order top, left, bottom, right,
// decides: of the two diagonals heading across it, the enabled one hands over to its mirror,
// written as four flags in the order H, G, B, D. At the top limit a ball with no upward timer
// gets its kick-off timer, which is how both balls set off; nothing else is touched then, so a
// ball can briefly run both downward timers and go straight down until its next limit.
void jeu::bounce(
    forms::PictureBox& ball, forms::Timer& H, forms::Timer& G, forms::Timer& B, forms::Timer& D, forms::Timer& kickOff)
{
    const auto set = [&](bool h, bool g, bool b, bool d) {
        H.Enabled = h;
        G.Enabled = g;
        B.Enabled = b;
        D.Enabled = d;
    };
    if (ball.Top < topLimit) {
        if (D.Enabled)
            set(false, false, true, false);
        else if (H.Enabled)
            set(false, true, false, false);
        else
            kickOff.Enabled = true;
    } else if (ball.Left < leftLimit) {
        if (G.Enabled)
            set(false, false, true, false);
        else if (H.Enabled)
            set(false, false, false, true);
    } else if (ball.Top > bottomLimit) {
        if (B.Enabled)
            set(false, false, false, true);
        else if (G.Enabled)
            set(true, false, false, false);
    } else if (ball.Left > rightLimit) {
        if (D.Enabled)
            set(true, false, false, false);
        else if (B.Enabled)
            set(false, true, false, false);
    }
}

void jeu::Timer1_Timer()
{
    bounce(glomo, h1, g1, b1, d1, g1);
}
void jeu::Timer2_Timer()
{
    bounce(zarn, h2, g2, b2, d2, b2);
}
