#include "editor/help_pages.h"

#include "editor/editor_colours.h"
#include "screen/window.h"
#include "services/sysop_key.h"

namespace {

struct HelpLine
{
        int row; // 0 ends the page
        const char* text;
        int foreground = colour::white; // at the start of the line
};

struct HelpPage
{
        HelpLine lines[7]; // the window has seven inside rows
};

// Field numbers 1 to 9, in order.
constexpr HelpPage pages[] = {
    {{{2, "This Is The Frequency In Days That"},
      {3, "You Want To Force Your Users To Change"},
      {4, "Their Password.  For Example, If You"},
      {5, "Specify 20, Your Users Will Be Forced"},
      {6, "To Change Thier Password Every 20 Days"}}},
    {{{2, "This Is The COM Port That Your BBS"},
      {3, "Is Run From.  The COM Port Must Be"},
      {4, "Specified So I Can Communicate With"},
      {5, "Your Users.  The Baud Rate Will Be"},
      {6, "Read From The GTUSER.BBS File"}}},
    {{{1, "The Rotakey Can Keep A Log File For You"},
      {2, "To Show The Password Change Activity On Your System"},
      {3, "Selecting //YON //WWill Cause Use The Log File You Have"},
      {4, "Specified As \"File For Text Logging\" To Be Updated."},
      {5, "NOTE: //WThe File Should Be Kept In A Secure Location,",
       colour::yellow},
      {6, "Since It Lists Each Password Change Made By"},
      {7, "Your Users, Passwords Hidden, //YUSE WITH CAUTION"}}},
    {{{1, "Rotakey Can Inform You Of Password Change"},
      {2, "Activity Via Private Messages.  Selecting //YON //WWill"},
      {3, "Cause Messages To Be Written In The Message Area"},
      {4, "Specified As \"Path For Message Log\". //Y PLEASE NOTE:"},
      {5, "Messages Should Be In A PRIVATE Area, Since It"},
      {6, "Lists Each Password Change, With The Passwords"},
      {7, "Hidden.  Use Msg Logging With Caution"}}},
    {{{3, "This Is The Name Of The File Rotakey"},
      {4, "Will Use As A Log File If You Select //YON"},
      {5, "For \"Text Log ON/OFF\"."}}},
    {{{3, "This Is The Path Of The Message Area"},
      {4, "Rotakey Will Send You Messages In If You Select"},
      {5, " //YON //WFor \"Sysop Message Log ON/OFF\"."}}},
    {{{2, "If You Would Like To Exclude A Portion Of"},
      {3, "Your Access Levels From Rotakeying,"},
      {4, "Specify The Access Level Here."},
      {5, "Rotakey Will Not Enforce Password Changes"},
      {6, "On Any Access Levels Specified Here"}}},
    {{{1, "This Is The //YASCII //WMessage That Will Be"},
      {2, "Displayed To The Caller When A Password"},
      {3, "Change Is Required.  You Must Create This File"},
      {4, "Prior To Implementing Rotakey"},
      {5, "Consult //Yman rotakey //WFor A List Of Variables"},
      {6, "You May Use To Customize The Message"},
      {7, "For Each Individual User."}}},
    {{{1, "This Is The //YANSI //WMessage That Will Be"},
      {2, "Displayed To The Caller When A Password"},
      {3, "Change Is Required.  You Must Create This File"},
      {4, "Prior To Implementing Rotakey"},
      {5, "Consult //Yman rotakey //WFor A List Of Variables"},
      {6, "You May Use To Customize The Message"},
      {7, "For Each Individual User."}}},
};
constexpr int page_count = sizeof pages / sizeof pages[0];

} // namespace

void show_help(int field)
{
        TextWindow window;
        win_create(window, 13, 5, 67, 13, colour::red, colour::white,
                   FRAME_SINGLE, SHADOW_GREY);
        if (field >= 1 && field <= page_count)
                for (const HelpLine& line : pages[field - 1].lines) {
                        if (line.row == 0)
                                break;
                        win_print(window, ALIGN_CENTRE, line.row, colour::red,
                                  line.foreground, line.text);
                }
        win_show(window);
        wait_for_key();
        win_destroy(window);
}
