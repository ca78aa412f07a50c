; Korvana-Setup.exe: installs the program for the current user, without
; administrator rights, into %LOCALAPPDATA%\Programs\Korvana, with a
; Start-menu entry and an uninstall entry. The owner's data live apart in
; %LOCALAPPDATA%\Korvana: a newer version installed over an older one leaves
; them alone, and the uninstaller removes them only when asked to (default
; No, and never when silent).
;
; makensis -DVERSION=1.0 -DFILE_VERSION=1.0.0.0 -DSTAGE=<the program's files> -DFILES=<files.nsh> -DICON=<korvana.ico>
;          -DOUTFILE=<Korvana-Setup.exe> korvana.nsi
; files.nsh names what is installed (install_files, remove_files): only that
; is removed again, whatever else lies in the folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "${FILES}"

!define PRODUCT "Korvana - Verwaltung"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvana"
!define DATA_FOLDER "$LOCALAPPDATA\Korvana"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Korvana"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} - Installation"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "Korvana"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Korvana"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvana.exe"
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT} jetzt starten"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Section "Programm"
  SetOutPath "$INSTDIR"
  ; The files of an older version go first: a file it had and this one has
  ; not would stay behind. The owner's data are not in this folder.
  !insertmacro remove_files
  !insertmacro install_files
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\korvana.exe" "" "$INSTDIR\korvana.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Korvana"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvana.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !insertmacro remove_files
  Delete "$INSTDIR\Deinstallieren.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Sollen auch Ihre Einstellungen, Arbeitskopien, Sicherungen und der Demo-Shop in$\r$\n${DATA_FOLDER}$\r$\ngelöscht werden?$\r$\n$\r$\nEin Shop in einem anderen Ordner bleibt in jedem Fall erhalten." \
    /SD IDNO IDNO keep_data
  RMDir /r "${DATA_FOLDER}"
  keep_data:
SectionEnd
