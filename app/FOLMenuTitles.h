#pragma once
#include <string>
#include <vector>

// The titles of the menus and of a few controls of the controller's windows come from
// the string table at start-up, so that one menu description serves every language. Each
// row names an outlet (a menu, a menu item or a control) and the key of its text; rows
// apply in table order, and a key may serve several outlets.
enum class FOLTitleKind {
    Title,  // a menu's or a menu item's title, a box title, a button title
    Label,  // the text of a text field
    Tip,    // a tool tip
};

struct FOLTitleRow {
    const char* outlet;
    const char* key;
    FOLTitleKind kind = FOLTitleKind::Title;
};

const std::vector<FOLTitleRow>& FOLMenuTitleTable();

// The key of an outlet's first row; empty when the table has none.
std::string FOLMenuTitleKey(const std::string& outlet);
