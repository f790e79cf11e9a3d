-- SQLite: base tables of an account set. The upgrade run at every connection (TDM_Main::UpgradeSchema)
-- adds the late columns (BalanceTypeID of receivables, payables and their settlements, the rights of
-- UserInfo), creates SysConfig and seeds SexDic, BalanceType, BankInfo and BalanceCustomField.
-- Money columns: INTEGER counts of ten-thousandths (exact). Dates: TEXT 'yyyy-MM-dd' plus ' HH:mm:ss' when not midnight.
-- Every column holding another table's key is integer, so keys past 32767 still fit.
-- Statements end with ';' at the end of a line.

-- Ledger -----------------------------------------------------------------------------------------

CREATE TABLE Account (
    AccountID INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountName varchar(120) NOT NULL,
    BankName varchar(120),
    Account varchar(50),
    CardID varchar(50),
    AccountOwner varchar(50),
    MoneyType varchar(20),
    DepositType varchar(50),
    StartDate TEXT,
    Money INTEGER,
    Balance INTEGER,
    Remark varchar(255),
    IsDel smallint DEFAULT 0,
    PassWord varchar(50),
    UserNum integer,
    Flag smallint,
    SortNum smallint
);

CREATE TABLE Balance (
    BalanceID INTEGER PRIMARY KEY AUTOINCREMENT,
    BalanceDate TEXT,
    Type smallint,
    Money INTEGER,
    BalanceTypeID integer,
    AccountID integer,
    AccountBalance INTEGER,
    TotalBalance INTEGER,
    Title varchar(120),
    Owner varchar(255),
    VoucherWord varchar(50),
    VoucherNo varchar(50),
    ClearingTypeID integer,
    ClearingNo varchar(50),
    ProjectID integer,
    CustomField1 varchar(100),
    CustomField2 varchar(100),
    CustomField3 varchar(100),
    CustomField4 varchar(100),
    CustomField5 varchar(100),
    OperType smallint,
    PriKey integer,
    AddDate TEXT,
    UserNum integer,
    ExamState smallint,
    ExamMan varchar(30),
    ExamDate TEXT,
    Remark varchar(255),
    Abstract varchar(255),
    SortNum smallint,
    Flag smallint,
    FlagColor varchar(50),
    RecordType smallint,
    HasDetail smallint
);

-- The journal order (BalanceDate, BalanceID), overall and per account; the origin of automatic entries.
CREATE INDEX IX_Balance_Date ON Balance (BalanceDate, BalanceID);
-- Type and Money ride along so that the sum check of a recomputation scans this index, not the table.
CREATE INDEX IX_Balance_Account ON Balance (AccountID, BalanceDate, BalanceID, Type, Money);
CREATE INDEX IX_Balance_Origin ON Balance (OperType, PriKey);
CREATE INDEX IX_Balance_Type ON Balance (BalanceTypeID);
-- The statistics read date, category, type, amount and key of a range of entries from this index alone.
CREATE INDEX IX_Balance_Stat ON Balance (BalanceDate, BalanceTypeID, Type, Money, BalanceID);

CREATE TABLE BalanceType (
    BalanceTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
    BalanceTypeName varchar(120),
    ParentBalanceTypeID integer,
    Type smallint,
    SortNum integer,
    IsStat smallint,
    IsSystemType smallint,
    Remark varchar(255),
    IsDel smallint,
    UserNum integer,
    Level smallint
);

CREATE INDEX IX_BalanceType_Parent ON BalanceType (ParentBalanceTypeID);
CREATE INDEX IX_BalanceType_Name ON BalanceType (BalanceTypeName);

CREATE TABLE AccountTransfer (
    TransferID INTEGER PRIMARY KEY AUTOINCREMENT,
    SourceAccount integer,
    DestAccount integer,
    TransferDate TEXT,
    Money INTEGER,
    TransferMan varchar(50),
    Remark varchar(255),
    UserNum integer
);

CREATE TABLE BalanceCustomField (
    FieldName1 varchar(50),
    FieldName2 varchar(50),
    FieldName3 varchar(50),
    FieldName4 varchar(50),
    FieldName5 varchar(50),
    Visible1 integer,
    Visible2 integer,
    Visible3 integer,
    Visible4 integer,
    Visible5 integer,
    Type1 integer,
    Type2 integer,
    Type3 integer,
    Type4 integer,
    Type5 integer
);

-- Receivables and payables -----------------------------------------------------------------------

CREATE TABLE AccountReceivable (
    ReceivableID INTEGER PRIMARY KEY AUTOINCREMENT,
    HappenDate TEXT,
    ReceiveDate TEXT,
    BillNo varchar(50),
    CustomerName varchar(30),
    ShouldReceive INTEGER,
    RealReceive INTEGER,
    Balance INTEGER,
    AccountID integer,
    Owner varchar(50),
    Term varchar(50),
    UserNum integer,
    ExamState smallint,
    ExamUserNum integer,
    ExamDate TEXT,
    Remark varchar(255),
    CustomerID integer,
    ChargeType smallint,
    ShipmentBillID integer
);

CREATE TABLE ReceiveReg (
    RegID INTEGER PRIMARY KEY AUTOINCREMENT,
    ReceivableID integer,
    RegDate TEXT,
    ReceiveMoney INTEGER,
    PayMan varchar(20),
    AccountID integer,
    UserNum integer,
    Remark varchar(255),
    ExamState smallint,
    ExamUserNum integer,
    ExamDate TEXT
);

CREATE INDEX IX_ReceiveReg_Receivable ON ReceiveReg (ReceivableID);

CREATE TABLE AccountPayable (
    PayableID INTEGER PRIMARY KEY AUTOINCREMENT,
    HappenDate TEXT,
    PayDate TEXT,
    BillNo varchar(50),
    ProviderName varchar(120),
    ShouldPay INTEGER,
    RealPay INTEGER,
    Balance INTEGER,
    AccountID integer,
    Owner varchar(50),
    Term varchar(50),
    UserNum integer,
    ExamState smallint,
    ExamUserNum integer,
    ExamDate TEXT,
    Remark varchar(255),
    ProviderID integer,
    ChargeType smallint,
    StockBillID integer
);

CREATE TABLE PayReg (
    RegID INTEGER PRIMARY KEY AUTOINCREMENT,
    PayableID integer,
    RegDate TEXT,
    PayMoney INTEGER,
    ReceiveMan varchar(20),
    AccountID integer,
    UserNum integer,
    Remark varchar(255),
    ExamState smallint,
    ExamUserNum integer,
    ExamDate TEXT
);

CREATE INDEX IX_PayReg_Payable ON PayReg (PayableID);

-- Reference data ---------------------------------------------------------------------------------

CREATE TABLE CustomerInfo (
    CustomerID INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerName varchar(120) NOT NULL,
    CustomerKind integer,
    GroupID integer,
    ContactMan varchar(30),
    ContactPhone varchar(30),
    MobilePhone varchar(30),
    FaxNum varchar(30),
    Address varchar(200),
    ZipCode varchar(20),
    Email varchar(120),
    Url varchar(120),
    OICQ varchar(20),
    MSN varchar(120),
    Remark varchar(255),
    IsDefault smallint,
    ContactManSex smallint,
    CustomerType smallint,
    StateID integer,
    CityID integer,
    IsValid smallint,
    CustomerLevelID integer,
    LastContactDate TEXT,
    OfficePhone varchar(50),
    AccountBank varchar(120),
    AccountNo varchar(50),
    TaxNo varchar(50),
    DeptCode varchar(50),
    IsMember varchar(18)
);

CREATE INDEX IX_CustomerInfo_Group ON CustomerInfo (GroupID);

CREATE TABLE CustomerGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    ParentGroupID integer,
    GroupName varchar(120),
    CustomerKind integer,
    UserNum integer,
    GroupType integer,
    Createdate TEXT
);

CREATE TABLE ProjectInfo (
    ProjectID INTEGER PRIMARY KEY AUTOINCREMENT,
    ProjectName varchar(50) NOT NULL,
    ProjectFullName varchar(120),
    StartDate TEXT,
    EndDate TEXT,
    IsComplete smallint,
    Remark varchar(255)
);

CREATE TABLE ClearingType (
    ClearingTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
    ClearingTypeName varchar(30),
    Remark varchar(255)
);

CREATE TABLE BankInfo (
    BankID INTEGER PRIMARY KEY AUTOINCREMENT,
    BankName varchar(120),
    Remark varchar(255),
    SortNum integer,
    ContactMan varchar(50),
    ContactPhone varchar(50),
    Address varchar(120)
);

CREATE TABLE AbstractDic (
    AbstractID INTEGER PRIMARY KEY AUTOINCREMENT,
    AbstractContent varchar(120),
    Remark varchar(255)
);

CREATE TABLE DeptInfo (
    DeptID INTEGER PRIMARY KEY AUTOINCREMENT,
    DeptName varchar(120) NOT NULL,
    DeptCode varchar(30),
    MnemonicCode varchar(30),
    ParentDeptID integer,
    Remark varchar(255)
);

CREATE TABLE EmpInfo (
    UserID INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName varchar(50) NOT NULL,
    DeptID integer,
    ContactPhone varchar(20),
    UserType smallint,
    IsValid smallint,
    LoginName varchar(50),
    PassWord varchar(50),
    PassQuestion varchar(120),
    PassQA varchar(120)
);

CREATE TABLE CompanyInfo (
    ShortName varchar(120),
    FullName varchar(120),
    LegalMan varchar(50),
    Address varchar(200),
    ZipCode varchar(20),
    ContactPhone varchar(50),
    FaxNum varchar(50),
    Remark varchar(255)
);

CREATE TABLE SexDic (
    SexID integer,
    SexName varchar(10)
);

-- Users ------------------------------------------------------------------------------------------

-- PassWord holds the hexadecimal text of the scrambled GBK bytes: 30 Chinese characters need 120.
CREATE TABLE UserInfo (
    UserID INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName varchar(30),
    LoginName varchar(30),
    PassWord varchar(120),
    IsValid smallint,
    UserType smallint,
    DeptID integer,
    PassQuestion varchar(120),
    PassQA varchar(120),
    ContactPhone varchar(20)
);

-- Fixed assets -----------------------------------------------------------------------------------

CREATE TABLE CapitalType (
    CapitalTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
    CapitalTypeName varchar(50) NOT NULL,
    Remark varchar(255)
);

CREATE TABLE CapitalAsserts (
    CapitalID INTEGER PRIMARY KEY AUTOINCREMENT,
    CapitalName varchar(120) NOT NULL,
    CapitalTypeID integer,
    Spec varchar(50),
    Productor varchar(120),
    Pos varchar(120),
    State varchar(30),
    BuyDate TEXT,
    Term smallint,
    Cost INTEGER,
    NowCost INTEGER,
    Remark varchar(255)
);

-- Cashier tools ----------------------------------------------------------------------------------

CREATE TABLE NoteType (
    TypeID INTEGER PRIMARY KEY AUTOINCREMENT,
    ParentTypeID integer,
    TypeName varchar(120),
    UserNum integer,
    PassWord varchar(50)
);

CREATE TABLE NoteMain (
    NoteID INTEGER PRIMARY KEY AUTOINCREMENT,
    NoteTypeID integer,
    Subject varchar(255) NOT NULL,
    NoteDate TEXT,
    Property varchar(50),
    Content text,
    OrderNum smallint,
    Remark varchar(255)
);

CREATE INDEX IX_NoteMain_Type ON NoteMain (NoteTypeID);

-- Content holds the diary text.
CREATE TABLE Diary (
    DiaryID INTEGER PRIMARY KEY AUTOINCREMENT,
    DiaryDate TEXT,
    Content text,
    UserNum integer,
    Title varchar(120),
    Weather varchar(50),
    IsAlert integer,
    Flag integer
);

CREATE INDEX IX_Diary_Date ON Diary (DiaryDate);
