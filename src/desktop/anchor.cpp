// An empty function: calling it does nothing and changes no state.
void tagalong_desktop_anchor() {}
