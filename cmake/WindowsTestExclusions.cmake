# Tests that the Windows suite leaves out, each for its reason. Everything
# else runs under Wine as it runs on Linux.
#
# POSIX only: the behaviour exists only on Linux (names holding '\', the XDG
# folder list, locale variables, xdg-open, execute permissions, SDL).
# Wine: Wine's own implementation differs from Windows here; the Win32 code
# is written to Windows' documented behaviour.
set(MIREN_WINDOWS_EXCLUDED_TESTS
  # Wine: closing a WinINet request handle from another thread does not end
  # a read waiting on it there (Windows documents that it does).
  HttpTest.ACancelBreaksOffAWaitingRead
  # POSIX only: a file name holding '\'.
  PruneTest.NamesHoldingABackslashAreLeftAlone
  # POSIX only: names a Windows folder cannot hold (line breaks, leading
  # blanks, two names that differ only in case) and named pipes in folders.
  ReleaseScanTest.ReportsEveryNameTheLauncherWouldMisread
  ReleaseScanTest.WarnsAboutNamesTheFileCacheLoses
  ReleaseScanTest.WarnsAboutNamesThatDifferOnlyInCase
  ImagePackCommandTest.WarnsAboutNamesThatDifferOnlyInCase
  ImagePackCommandTest.BuildsAPackTheLauncherLoadsAndLists
  FindImageFilesTest.ListsMatchingFilesSortedByteWiseWithoutFolders
  ManifestCommandTest.ANamedPipeFailsTheWholeManifestWithoutBlocking
  # POSIX only: Windows starts no program whose own path passes MAX_PATH
  # (the launcher's long game paths are checked by DownloadTest).
  PruneModeTest.BaseFolderWithBlanksBeyondTheOldPathLimit
  # POSIX only: permission bits (a file its owner may not read or delete).
  IniDocumentTest.FailedSaveKeepsTheOldFileAndTheLines
  OptionModelTest.ANewestAccountFileThatCannotBeOpenedLeavesTheDefaults
  # POSIX only: the XDG user folder list and the locale variables.
  DocumentsFolderTest.*
  UserInterfaceLanguage.TakesTheFirstLocaleVariableSet
  ParseNoticeFeed.AnIndonesianInterfaceShowsTheIndonesianTranslation
  # POSIX only: the checks compare with md5sum and openssl, Linux programs.
  PatchToolTest.ManifestListsExactlyTheFilesWithTheDigestsOfMd5sum
  PatchToolTest.VersionOneFilesAreStandardAes128Ecb
  # POSIX only: "patchtool serve" is stopped with SIGTERM; a console signal
  # cannot be sent to a program under Wine. "Launcher /patchnow" against a
  # loopback server runs under Wine in PatchNowTest.
  PatchToolTest.PatchNowAgainstPatchtoolServeReproducesTheReleaseByteForByte
  PatchToolTest.ServeLogsEveryRequestOnOneLineWithControlBytesEscaped
  PatchToolTest.ServeRefusesAPortThatIsTaken
  # POSIX only: the opener is a shell script started with an argument vector.
  OpenInBrowserTest.*
  OpenLinkTest.*
  # POSIX only: Windows starts no program whose own path passes MAX_PATH
  # (the launcher's long game paths are checked by DownloadTest).
  PruneModeTest.BaseFolderWithBlanksBeyondTheOldPathLimit
  # POSIX only: permission bits, and a symbolic link made by a test (Wine
  # makes a Unix link whose target is a Windows path).
  ReplaceFileContentsTest.CreatesOrReplacesAndLeavesNoTemporaryFile
  ReplaceFileContentsTest.ALinkStaysALinkToTheNewContents
  # POSIX only: the display modes come from SDL.
  SystemDisplayModesTest.*
  # Wine: a symbolic link made under Wine is a Unix link to a Windows path,
  # which Wine's own file functions do not follow or list as a link.
  PruneTest.SymbolicLinksAreNeitherFollowedNorRemoved
  UninstallTest.ALinkInTheLauncherFolderStaysWithItsFolder
  PruneModeTest.PruneLeavesALinkAndWhatItLeadsToAlone
  ReleaseScanTest.SkipsLinksTheManifestAndItsOwnOutput
  ManifestCommandTest.AnOutputInsideTheReleaseIsNeverListed
  # Wine: std::filesystem of mingw-w64 under Wine keeps whole seconds of
  # a file time it sets, so the restored time no longer matches the cache.
  PatchRunTest.SecondRunTrustsTheCacheAndFetchesNothing
  CachedDigestTest.TrustsAMatchingEntryWithoutReadingTheFileUnlessForced
  # Wine: WinINet under Wine applies neither the receive nor the connect
  # time-out (INTERNET_OPTION_RECEIVE_TIMEOUT), so a stalled server is
  # waited on for ever; Windows ends the transfer after the time-out.
  HttpTest.AStalledBodyFailsAfterTheReceiveTimeout
  HttpTest.HeadersThatNeverComeFailTheOpenWithATimeout
  HttpTest.TheReceiveTimeoutEndsAStalledOneShotFetch
  NoticeFetchTest.AStalledServerFailsAfterTheTimeOut
  DownloadTest.FailuresLeaveNoPartOfASmallFileAndKeepWhatArrivedCounted
  # Wine: without that time-out, Wine's WinINet now and then waits for ever
  # for the rest of a body whose connection was closed early.
  NoticeFetchTest.ABrokenTransferParsesWhatArrived
  # The same wait for each broken transfer this check retries: 45 s to past
  # the test's 300 s limit under Wine, depending on the machine's load.
  VerifyFilesTest.AnHttpCheckTellsMissingFromBrokenAndRetriesABrokenTransfer
  # Wine: the request headers are WinINet's own (the launcher adds none);
  # Wine's WinINet sends no "Cache-Control" or "Pragma" for the reload flags.
  # The user agent is checked by HttpWinInetTest.
  HttpTest.SendsTheUserAgentAndBypassesCaches
  HttpTest.ImmutableContentAsksNoCacheToStandAside
  # Wine: Wine keeps no access list of its own for a file; it derives one
  # from Unix mode bits, and the mode it gives a file created with a list
  # naming only the user (0750) lets the group in. Windows keeps the list.
  PrivateFileTest.OnlyTheOwnerCanReadTheNewFile
  SigningCommandsTest.TheKeyFileIsTheOwnersAlone
  # Wine: GDI+ under Wine ignores the wrap mode of image attributes and
  # blends path gradients a little differently.
  CanvasTest.TileFlipKeepsEdgesOpaqueWhenScalingUp
  CanvasTest.RadialGradientIsBrightAtCentreAndEmptyOutsideTheEllipse
  GlassCardTest.TheBodyIsTheTintAndAFaintAccentOverTheShadow
  LoadGalleryTest.SlidesComeFromThePackOrLooseFilesInKeyOrder
  MakeGalleryThumbnailTest.CoversTheSlideAndCutsTheOverflowEvenly
  # Wine: GDI+ under Wine reduces a picture to an eighth by sampling single
  # pixels instead of averaging them.
  BackgroundCacheTest.ReductionAveragesInsteadOfSkippingPixels
  # Wine: no "Segoe UI"; the texts are measured against their boxes with
  # the fonts of the Linux suite, not with Wine's stand-in.
  StatusFitTest.EveryFailureKindHasOneShortFormThatFits
  StatusFitTest.EveryStatusOfEveryPhaseFits
  StatusFitTest.TimeLeftFitsItsBoxAndKeepsClearOfTheHeading
  # POSIX only: the expected reasons are the C library's texts ("No such
  # file or directory"); on Windows the system's own words stand there, as
  # FileCopyTest and SystemErrorTextTest check in their Windows form.
  ReleaseScanTest.FailsOnAMissingFolderOrAFile
  ReleaseScanTest.RefusesNamesTheLauncherTakesForOneFile
  VerifyCommandTest.RefusesWhatItCannotCheckWithOneLine
  VerifyFilesTest.AFolderCheckNamesEachFileThatDiffersAndWhy
  PublishTest.RefusesWhatItCannotPublishWithOneLine
  ManifestCommandTest.BadInputWritesNothing
  HashFilesTest.NamesTheFileThatIsMissingOrChanged
  CheckManifestCommandTest.FailsWithoutVersionLineOrFile
  PatchToolTest.BadInputGivesOneMessageAndNoOutput
  # POSIX only: the error number of a refused connection is libcurl's (7),
  # and WinINet sends the user information of a URL only when the server
  # asks for it (401), which the test server never does.
  HttpTest.ErrorTextsNeverShowTheUserInformation
  # POSIX only: nginx, the Linux hosts' web server, is not installed in the
  # Windows suite ("patchtool serve" is checked against the same cases).
  Servers/PatchtoolServerTest.*/Nginx
  PatchtoolPublishTest.ClientsPollingDuringPublishNeverSeeAManifestAheadOfItsFiles
  # Wine: a symbolic link made under Wine is a Unix link that Wine's own file
  # functions follow without showing it as a reparse point.
  FileLockTest.WhatCannotBeALockFileIsUnavailable
  PublishTest.CopiesWhatDiffersAndDeletesOnlyUnlistedFilesAfterTheManifest
  # Wine: std::filesystem of mingw-w64 under Wine keeps whole seconds of a
  # file time it sets, so an old time set by the test reads back changed.
  FileCacheTest.AFileThatAlreadyHoldsEveryLineIsLeftAsItIs
  # Wine: GDI+ under Wine reduces a picture by sampling instead of
  # averaging, so one-pixel stripes come out black instead of grey.
  BackgroundCacheTest.ReductionAveragesInsteadOfSkippingPixels
  # Wine: a manifest cut short after its announced length is waited on for
  # ever by Wine's WinINet, which applies no receive time-out.
  ManifestFetchTest.ACutManifestIsNeverParsed
)

# The gtest filter that leaves them out.
list(JOIN MIREN_WINDOWS_EXCLUDED_TESTS ":" miren_excluded)
set(MIREN_WINDOWS_TEST_FILTER "-${miren_excluded}")
unset(miren_excluded)
