/*
 * Builds the application-wide dark QPalette. The Active and Inactive groups get identical roles,
 * so a window looks the same focused or not; the Disabled group overrides only the text roles,
 * with dimmer white, and the three backgrounds.
 */
#include "ui/kit/Palette.h"

namespace Palette {

QPalette darkPalette()
{
    QPalette p;
    const QColor base(30, 26, 40);   // menus and fields when drawn opaque
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, text);
        p.setColor(group, QPalette::PlaceholderText, white(0.45));
        p.setColor(group, QPalette::Window, sheet);
        p.setColor(group, QPalette::Base, base);
        // Alternate rows are the base lightened by 15% and buttons by 30%.
        p.setColor(group, QPalette::AlternateBase, base.lighter(115));
        p.setColor(group, QPalette::Button, base.lighter(130));
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Highlight, QColor(255, 255, 255, 60));
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Link, okColor);
        p.setColor(group, QPalette::LinkVisited, okColor);
    }
    // Disabled text drops to 35% white; any Disabled role not set here keeps the
    // default-constructed palette's colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, white(0.35));
    p.setColor(QPalette::Disabled, QPalette::Window, sheet);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, base.lighter(130));
    return p;
}

}
