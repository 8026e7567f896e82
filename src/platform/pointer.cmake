# The pointer, the keyboard's lock state and the window manager's view of the
# active window; on Linux all three come from the X server (xcb).
target_sources(tobrin_platform PRIVATE PointerSource.h KeyboardState.h ActiveWindowInfo.h
  PanelWindowSystem.h DockStruts.h)

pkg_check_modules(XCB_DESKTOP REQUIRED IMPORTED_TARGET xcb xcb-xinput xcb-xkb xcb-shape xcb-xfixes)
target_sources(tobrin_platform_linux PRIVATE
  linux/X11Connection.cpp linux/X11Connection.h
  linux/XcbPointerSource.cpp linux/XcbPointerSource.h
  linux/XkbKeyboardState.cpp linux/XkbKeyboardState.h
  linux/EwmhActiveWindowInfo.cpp linux/EwmhActiveWindowInfo.h
  linux/X11Compositor.cpp linux/X11Compositor.h
  linux/X11WindowShape.cpp linux/X11WindowShape.h
  linux/X11EventConnection.cpp linux/X11EventConnection.h
  linux/X11StackingGuard.cpp linux/X11StackingGuard.h
  linux/X11PanelWindow.cpp linux/X11PanelWindow.h
  linux/X11DockStruts.cpp linux/X11DockStruts.h)
target_link_libraries(tobrin_platform_linux PUBLIC Qt6::Gui PRIVATE PkgConfig::XCB_DESKTOP)

target_sources(tobrin_platform_fake PRIVATE
  fake/FakePointerSource.h fake/FakeKeyboardState.h fake/FakeActiveWindowInfo.h)
