; The Windows installer of the launcher, filled in by "patchtool installer"
; (with the operator's values, already quoted for NSIS).
; It installs per user, without elevation, into the player's own programs
; folder: the launcher rewrites its folder at every update. What an uninstall
; removes inside the folder is decided by the launcher itself
; ("Launcher.exe /uninstall"); this script only adds and removes the
; shortcuts, the "Apps & features" entry and the launcher's own file.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define TITLE "{{TITLE}}"
!define FILE_TITLE "{{FILE_TITLE}}"
!define PUBLISHER "{{PUBLISHER}}"
!define VERSION "{{VERSION}}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\{{ID}}"
; Exit codes of "Launcher.exe /uninstall".
!define UNINSTALL_NOT_AN_INSTALL 2
!define UNINSTALL_BUSY 3

Name "${TITLE}"
OutFile "{{OUT_FILE}}"
InstallDir "$LOCALAPPDATA\Programs\${FILE_TITLE}"
; An install over an install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${TITLE}"

VIProductVersion "{{VERSION4}}"
VIFileVersion "{{VERSION4}}"
VIAddVersionKey /LANG=0 "ProductName" "${TITLE}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${TITLE} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

; The version of the launcher this installer carries, read from its resources.
!getdllversion "{{LAUNCHER}}" BUNDLED_
!define BUNDLED_VERSION "${BUNDLED_1}.${BUNDLED_2}.${BUNDLED_3}.${BUNDLED_4}"

{{SIGN}}

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define MUI_ICON "{{ICON}}"
!define MUI_UNICON "{{ICON}}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Launcher.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${TITLE}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "${TITLE}" SecLauncher
  SectionIn RO
  SetOutPath "$INSTDIR"
  Call InstallLauncher
  SetOutPath "$INSTDIR\launcher"
  File "/oname=launcher.ini" "{{INI}}"
  ; The mark the launcher's uninstall looks for: this folder is an install.
  FileOpen $0 "$INSTDIR\launcher\installed.txt" w
  FileWrite $0 "installer ${VERSION}$\r$\n"
  FileClose $0
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${FILE_TITLE}.lnk" "$INSTDIR\Launcher.exe" "" "$INSTDIR\Launcher.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Launcher.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" {{SIZE_KB}}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  CreateShortCut "$DESKTOP\${FILE_TITLE}.lnk" "$INSTDIR\Launcher.exe" "" "$INSTDIR\Launcher.exe" 0
SectionEnd

; A launcher the self-update already made newer stays: the installer's copy
; replaces only an older one (or none).
Function InstallLauncher
  ${If} ${FileExists} "$INSTDIR\Launcher.exe"
    ClearErrors
    ${GetFileVersion} "$INSTDIR\Launcher.exe" $0
    ${IfNot} ${Errors}
      ${VersionCompare} $0 "${BUNDLED_VERSION}" $1
      ${If} $1 == 1
        DetailPrint "Kept the newer launcher $0 (this setup carries ${BUNDLED_VERSION})"
        Return
      ${EndIf}
    ${EndIf}
  ${EndIf}
  File "/oname=Launcher.exe" "{{LAUNCHER}}"
FunctionEnd

; "/DESKTOP" on the command line asks for the desktop shortcut (for /S).
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
FunctionEnd

; An uninstaller copied out of the folder it belongs to removes nothing.
Function un.onInit
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != $INSTDIR
  ${OrIfNot} ${FileExists} "$INSTDIR\Launcher.exe"
    IfSilent +2
    MessageBox MB_ICONSTOP "${TITLE} is not installed in $INSTDIR. Nothing was removed."
    SetErrorLevel ${UNINSTALL_NOT_AN_INSTALL}
    Quit
  ${EndIf}
FunctionEnd

Section "Uninstall"
  retry:
  ClearErrors
  ExecWait '"$INSTDIR\Launcher.exe" /uninstall' $0
  ${If} ${Errors}
    SetErrorLevel ${UNINSTALL_NOT_AN_INSTALL}
    Abort "The launcher in $INSTDIR could not be started. Nothing was removed."
  ${ElseIf} $0 == ${UNINSTALL_BUSY}
    IfSilent busy
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${TITLE} or the game is running. Close them, then choose Retry." IDRETRY retry
    busy:
    SetErrorLevel ${UNINSTALL_BUSY}
    Abort "${TITLE} or the game is running. Nothing was removed."
  ${ElseIf} $0 == ${UNINSTALL_NOT_AN_INSTALL}
    SetErrorLevel ${UNINSTALL_NOT_AN_INSTALL}
    Abort "$INSTDIR is not an install of ${TITLE}. Nothing was removed."
  ${EndIf}
  Delete "$INSTDIR\Launcher.exe"
  Delete "$INSTDIR\Launcher.exe.old"
  Delete "$SMPROGRAMS\${FILE_TITLE}.lnk"
  Delete "$DESKTOP\${FILE_TITLE}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\*.*"
    DetailPrint "Kept $INSTDIR: it holds files that are not part of ${TITLE}."
    IfSilent +2
    MessageBox MB_ICONINFORMATION "${TITLE} is removed. $INSTDIR was kept: it holds files that are not part of ${TITLE}."
  ${EndIf}
SectionEnd
