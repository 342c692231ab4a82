; The Windows installer of Zelkor Chess (NSIS 3), made by
; tools/packaging/build-windows.sh from the folder the zip holds:
;
;   makensis -DVERSION=0.1 -DVIVERSION=0.1.0.0 -DSTAGE=<the zip's folder>
;            -DFILES=<files.nsh> -DUNFILES=<unfiles.nsh> -DICON=<the game's .ico>
;            -DOUTFILE=<setup.exe> installer.nsi
;
; FILES and UNFILES are written by the script from that folder: the File
; commands that install each of its files, and the Delete and RMDir
; commands that remove exactly those again (never a folder's whole
; contents: the player may have chosen a folder that holds other things).
;
; A per-user installation without administrator rights, into the user's
; own programs folder, with a Start-menu shortcut, a desktop shortcut when
; its box is ticked (or /DESKTOP is given), and an entry in the Apps list
; (HKCU) that uninstalls it. "setup.exe /S" installs silently, the boxes as
; they are at first; "uninstall.exe /S" removes it silently.

!macro Needs NAME
  !ifndef ${NAME}
    !error "${NAME} is not defined: tools/packaging/build-windows.sh passes it"
  !endif
!macroend
!insertmacro Needs VERSION
!insertmacro Needs VIVERSION
!insertmacro Needs STAGE
!insertmacro Needs FILES
!insertmacro Needs UNFILES
!insertmacro Needs ICON
!insertmacro Needs OUTFILE

Unicode true
; The game is a 64-bit program: so is its installer.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP "Zelkor Chess"
!define PUBLISHER "the Zelkor Chess developers"
!define COPYRIGHT "Copyright (c) 2026 the Zelkor Chess developers"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZelkorChess"
!define SHORTCUT "${APP}.lnk"

Name "${APP}"
OutFile "${OUTFILE}"
; Where an earlier installation went, else the user's own programs folder.
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_LICENSEPAGE_TEXT_TOP "${APP} is free software under the MIT licence:"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zelkor-chess.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP}"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VIVERSION}"
VIFileVersion "${VIVERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

Section "${APP}" SecGame
  SectionIn RO
  ; An installation registered before (of this version or another, here or
  ; in another folder) is first removed by its own uninstaller, which lists
  ; its files: what this one installs is then all there is, and its
  ; uninstaller lists every file. The registered folder alone is trusted:
  ; an uninstall.exe found elsewhere may be another program's.
  ReadRegStr $0 HKCU "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the earlier installation in $0"
    ; _? keeps the uninstaller in its folder, so that ExecWait waits for it.
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  !include "${FILES}"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the game in its folder, where its content is.
  CreateShortCut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\zelkor-chess.exe" "" "$INSTDIR\zelkor-chess.exe" 0 \
    SW_SHOWNORMAL "" "Play chess against the computer"

  ; The entry of the Apps list.
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\zelkor-chess.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ; In KB: the files of this section (as makensis counted them) and the
  ; uninstaller, not whatever else the folder may hold.
  SectionGetSize ${SecGame} $0
  ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortCut "$DESKTOP\${SHORTCUT}" "$INSTDIR\zelkor-chess.exe" "" "$INSTDIR\zelkor-chess.exe" 0 \
    SW_SHOWNORMAL "" "Play chess against the computer"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGame} "The game, its chess engine for other chess programs (zelkor-uci.exe), its reviewer of PGN files (zelkor-review.exe) and a shortcut in the Start menu."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "A shortcut to the game on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; /DESKTOP on the command line ticks the desktop shortcut (for /S too).
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"
  DeleteRegKey HKCU "${UNINST_KEY}"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when nothing else is left in it.
  RMDir "$INSTDIR"
SectionEnd
