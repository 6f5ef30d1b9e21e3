; The Windows setup program, made with Debian's NSIS (makensis): the VST3 bundle into the 64-bit
; Common Files\VST3, the folder every host searches, and the program into Program Files\<company>\<product>
; with a Start-menu entry; an uninstaller registered in Apps & features. /S runs either silently.
;
; makensis -DPAYLOAD=<folder stage.sh made> -DWIZARD=<164 x 314 BMP> -DOUTFILE=<setup.exe>
;          -DVERSION=0.1.11 -DVERSION4=0.1.11.0 -DCOMPANY=Zarnith -DPRODUCT=Orbivex Orbivex.nsi

!ifndef PAYLOAD | WIZARD | OUTFILE | VERSION | VERSION4 | COMPANY | PRODUCT
    !error "Orbivex.nsi needs PAYLOAD, WIZARD, OUTFILE, VERSION, VERSION4, COMPANY and PRODUCT defined"
!endif

; A 64-bit setup program for a 64-bit product: it sees the 64-bit folders and registry as they are,
; and runs on a Wine with no 32-bit half.
Target amd64-unicode
SetCompressor /SOLID lzma
SetCompressorDictSize 32
; Installed files take the time they are installed at, and the same payload makes the same setup.exe.
SetDateSave off

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Uninstall.exe"
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define VST3_BUNDLE "${VST3_FOLDER}\${PRODUCT}.vst3"
!define ICON "${PAYLOAD}\${PRODUCT}.vst3\Plugin.ico"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ManifestDPIAware true
BrandingText "${COMPANY} ${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION4}"
; The product has no legal notice; the binaries' version blocks carry none either.
!pragma warning disable 9100

; The bundle's folder icon is the program's icon.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Setup will install ${PRODUCT} ${VERSION} for all users of this computer.$\r$\n$\r$\n\
    The VST3 plug-in goes into$\r$\n${VST3_FOLDER},$\r$\nwhere hosts look for it.$\r$\n$\r$\n\
    The program goes into a folder you choose, with an entry in the Start menu.$\r$\n$\r$\n\
    An earlier version is replaced; your settings stay as they are.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
; The GPL is a licence, not an agreement: the page shows it and goes on with Next.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "The terms on which ${PRODUCT} is shared."
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the GNU General Public License, version 3."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept the licence to install or run ${PRODUCT}; it sets the terms on which you may share and change it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${PAYLOAD}\LICENSE.txt"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install the ${PRODUCT} program in the following folder. The VST3 plug-in always goes into ${VST3_FOLDER}."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed. Rescan plug-ins in your host to find the VST3 plug-in; the program is in the Start menu."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Per-machine folders and registry keys: only an administrator may write them.
!macro REQUIRE_ADMIN
    SetRegView 64
    SetShellVarContext all
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "${PRODUCT} is installed for all users of this computer: run this program as an administrator." /SD IDOK
        SetErrorLevel 740
        Quit
    ${EndIf}
!macroend

Function .onInit
    !insertmacro REQUIRE_ADMIN
FunctionEnd

Function un.onInit
    !insertmacro REQUIRE_ADMIN
FunctionEnd

; An earlier installation is removed by its own uninstaller, which knows its files, wherever it was
; installed; so an upgrade leaves one registration and nothing of the old version behind. Run in
; place (_?=), the uninstaller can be waited for, but cannot delete itself.
Function RemovePrevious
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
        DetailPrint "Removing the installed version from $0"
        ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
        Delete "$0\${UNINSTALLER}"
        RMDir "$0"
    ${EndIf}
FunctionEnd

Section "${PRODUCT}"
    SectionIn RO
    Call RemovePrevious

    SetOutPath "$INSTDIR"
    File "${PAYLOAD}\${PRODUCT}.exe"
    File "${PAYLOAD}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; The whole bundle is replaced, so that none of a copy made by hand stays in it.
    RMDir /r "${VST3_BUNDLE}"
    SetOutPath "${VST3_BUNDLE}"
    File /r "${PAYLOAD}\${PRODUCT}.vst3\*"
    ; As the framework's build marks them on Windows, so Explorer shows the bundle with its icon.
    SetFileAttributes "${VST3_BUNDLE}\desktop.ini" SYSTEM
    SetFileAttributes "${VST3_BUNDLE}" SYSTEM

    ; The program starts in its own folder.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, of both folders.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "${VST3_BUNDLE}" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The user's settings (%APPDATA%\${COMPANY}, %APPDATA%\${PRODUCT}) stay: a later installation finds
; them as they were left.
Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    RMDir /r "${VST3_BUNDLE}"
    ; Shared with other plug-ins, and gone only when nothing is left in it.
    RMDir "${VST3_FOLDER}"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${COMPANY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
