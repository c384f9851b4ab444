# Tests that the Windows suite leaves out, each for its reason. Everything
# else runs under Wine as it runs on Linux.
#
# POSIX only: the behaviour exists only on Linux (names holding '\', the XDG
# folder list, locale variables, xdg-open, execute permissions, SDL).
# Wine: Wine's own implementation differs from Windows here; the Win32 code
# is written to Windows' documented behaviour.
set(MIREN_WINDOWS_EXCLUDED_TESTS
  # POSIX only: a file name holding '\'.
  PruneTest.NamesHoldingABackslashAreLeftAlone
  # POSIX only: the XDG user folder list and the locale variables.
  DocumentsFolderTest.*
  UserInterfaceLanguage.TakesTheFirstLocaleVariableSet
  # POSIX only: the opener is a shell script started with an argument vector.
  OpenInBrowserTest.*
  OpenLinkTest.*
  # POSIX only: permission bits, and a symbolic link made by a test (Wine
  # makes a Unix link whose target is a Windows path).
  ReplaceFileContentsTest.CreatesOrReplacesAndLeavesNoTemporaryFile
  ReplaceFileContentsTest.ALinkStaysALinkToTheNewContents
  # POSIX only: the display modes come from SDL.
  SystemDisplayModesTest.*
  # Wine: WinINet under Wine applies neither the receive nor the connect
  # time-out (INTERNET_OPTION_RECEIVE_TIMEOUT), so a stalled server is
  # waited on for ever; Windows ends the transfer after the time-out.
  HttpTest.AStalledBodyFailsAfterTheReceiveTimeout
  HttpTest.HeadersThatNeverComeFailTheOpenWithATimeout
  HttpTest.TheDefaultReceiveTimeoutEndsAStalledFetch
  NoticeFetchTest.AStalledServerFailsAfterTheShortTimeOut
  # Wine: the request headers are WinINet's own (the launcher adds none);
  # Wine's WinINet sends no "Cache-Control" or "Pragma" for the reload flags.
  # The user agent is checked by HttpWinInetTest.
  HttpTest.SendsTheUserAgentAndBypassesCaches
  # Wine: GDI+ under Wine ignores the wrap mode of image attributes and
  # blends path gradients a little differently.
  CanvasTest.TileFlipKeepsEdgesOpaqueWhenScalingUp
  CanvasTest.RadialGradientIsBrightAtCentreAndEmptyOutsideTheEllipse
)

# The gtest filter that leaves them out.
list(JOIN MIREN_WINDOWS_EXCLUDED_TESTS ":" miren_excluded)
set(MIREN_WINDOWS_TEST_FILTER "-${miren_excluded}")
unset(miren_excluded)
