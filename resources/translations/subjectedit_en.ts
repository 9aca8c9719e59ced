<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NBatchAddSubject</name>
    <message>
        <source>远程数据库</source>
        <translation>Romote Database</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>受试者编号</source>
        <translation>Subject Number</translation>
    </message>
    <message>
        <source>姓氏</source>
        <translation>Last Name</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>出生日期</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <source>电话</source>
        <translation>Telephone</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>身份证</source>
        <translation>ID Number</translation>
    </message>
    <message>
        <source>过敏史</source>
        <translation>Allergies</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>创建日期</source>
        <translation>Creation Date</translation>
    </message>
    <message>
        <source>[%1]失败：%2</source>
        <translation>[%1]Error：%2</translation>
    </message>
    <message>
        <source>正在导入受试者信息，请稍候……</source>
        <translation>Subject information is being imported, please hold on...</translation>
    </message>
    <message>
        <source>[%1]:开始导入</source>
        <translation>[%1]:Start importing</translation>
    </message>
    <message>
        <source>失败记录:</source>
        <translation>Failure records:</translation>
    </message>
</context>
<context>
    <name>NEditSubjectPage</name>
    <message>
        <source>ID：</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>远程查询</source>
        <translation>Remote query</translation>
    </message>
    <message>
        <source>姓氏：</source>
        <translation>Last Name:</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>性别：</source>
        <translation>Gender:</translation>
    </message>
    <message>
        <source>男</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>女</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>身份证：</source>
        <translation>ID Number:</translation>
    </message>
    <message>
        <source>年龄：</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>岁 </source>
        <translation>Year</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>天</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>生日：</source>
        <translation>Birthday:</translation>
    </message>
    <message>
        <source>电话：</source>
        <translation>Telephone:</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>过敏史：</source>
        <translation>Allergies:</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Remark:</translation>
    </message>
    <message>
        <source>测试医师：</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <source>测试设备：</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>该受试者ID已存在</source>
        <translation>The subject ID already exists</translation>
    </message>
    <message>
        <source>受试者ID不能为空</source>
        <translation>Subject ID cannot be empty</translation>
    </message>
    <message>
        <source>受试者姓氏不能为空</source>
        <translation>Last name cannot be empty</translation>
    </message>
    <message>
        <source>受试者名称不能为空</source>
        <translation>Name cannot be empty</translation>
    </message>
    <message>
        <source>请选择生日</source>
        <translation>Please select the birthday</translation>
    </message>
    <message>
        <source>生日不能早于1900年1月1日</source>
        <translation>The birthday cannot be before 1 January 1900</translation>
    </message>
    <message>
        <source>生日不能晚于今天</source>
        <translation>The birthday cannot be after today</translation>
    </message>
</context>
<context>
    <name>NItemTestInfo</name>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>未诊断</source>
        <translation>Undiagnosed</translation>
    </message>
    <message>
        <source>已诊断</source>
        <translation>Diagnosed</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test </translation>
    </message>
</context>
<context>
    <name>NSelectSubject</name>
    <message>
        <source>受试者ID</source>
        <translation>Subject ID</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>身份证号</source>
        <translation>ID Number</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Phone Number</translation>
    </message>
    <message>
        <source>远程查询</source>
        <translation>Remote Query</translation>
    </message>
    <message>
        <source>添加并开始测试</source>
        <translation>Add and Start Test</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>年龄</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>过敏史</source>
        <translation>Allergies</translation>
    </message>
    <message>
        <source>测试次数</source>
        <translation>Times</translation>
    </message>
    <message>
        <source>最后一次测试时间</source>
        <translation>Last Test Time</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>First</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>添加并匹配</source>
        <translation>Add and Match</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>共 %1 条搜索信息</source>
        <translation>Total %1 pc search information</translation>
    </message>
    <message>
        <source>共 %1 条受试者信息</source>
        <translation>Total %1 pc subject information</translation>
    </message>
    <message>
        <source>添加受试者并开始测试</source>
        <translation>Add Subject and Start Test</translation>
    </message>
    <message>
        <source>添加并匹配受试者</source>
        <translation>Add and Match Subject</translation>
    </message>
</context>
<context>
    <name>NSubjectRecord</name>
    <message>
        <source>返回</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>纯音听力报告</source>
        <translation>PT Test Report</translation>
    </message>
    <message>
        <source>OAE耳声发射报告</source>
        <translation>OAE test report</translation>
    </message>
    <message>
        <source>ID：</source>
        <translation>ID：</translation>
    </message>
    <message>
        <source>姓氏：</source>
        <translation>Last Name:</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>性别：</source>
        <translation>Gender:</translation>
    </message>
    <message>
        <source>年龄：</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>出生日期：</source>
        <translation>Birthday:</translation>
    </message>
    <message>
        <source>联系方式：</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>身份证：</source>
        <translation>ID Number:</translation>
    </message>
    <message>
        <source>过敏史：</source>
        <translation>Allergies：</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Remark:</translation>
    </message>
    <message>
        <source>档案</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>共 0 条测试记录：</source>
        <translation>Total 0 piece test record:</translation>
    </message>
    <message>
        <source>共 </source>
        <translation>Total </translation>
    </message>
    <message>
        <source> 条测试记录：</source>
        <translation> piece test record:</translation>
    </message>
    <message>
        <source>全部测试</source>
        <translation>All Test</translation>
    </message>
    <message>
        <source>删除测试</source>
        <translation>Remove Test</translation>
    </message>
    <message>
        <source>受试者</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>正在进行测试，请退出测试页面后再进行删除操作。</source>
        <translation>is in the testing, please exit the test page before delete operation.</translation>
    </message>
    <message>
        <source>删除受试者警告</source>
        <translation>Remove Subject Warning</translation>
    </message>
    <message>
        <source>删除受试者</source>
        <translation>Remove Subject</translation>
    </message>
    <message>
        <source>修改受试者资料</source>
        <translation>Modify Subject</translation>
    </message>
    <message>
        <source>查看全部</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Remark</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>男</source>
        <translation>Male</translation>
    </message>
</context>
<context>
    <name>SubjectBatchImport</name>
    <message>
        <source>缺少字段</source>
        <translation>fields are missing</translation>
    </message>
    <message>
        <source>缺少受试者ID</source>
        <translation>the subject ID is missing</translation>
    </message>
    <message>
        <source>缺少姓氏</source>
        <translation>the last name is missing</translation>
    </message>
    <message>
        <source>缺少名称</source>
        <translation>the name is missing</translation>
    </message>
    <message>
        <source>出生日期无效</source>
        <translation>the birthday is not a valid date</translation>
    </message>
    <message>
        <source>出生日期早于1900年</source>
        <translation>the birthday is before 1900</translation>
    </message>
    <message>
        <source>出生日期晚于今天</source>
        <translation>the birthday is after today</translation>
    </message>
    <message>
        <source>创建时间无效</source>
        <translation>the creation time is not a valid date</translation>
    </message>
    <message>
        <source>创建时间晚于今天</source>
        <translation>the creation time is after today</translation>
    </message>
    <message>
        <source>受试者ID已存在</source>
        <translation>the subject ID already exists</translation>
    </message>
    <message>
        <source>写入数据库失败</source>
        <translation>writing to the database failed</translation>
    </message>
    <message>
        <source>受试者ID %1 导入成功</source>
        <translation>Subject ID %1 imported</translation>
    </message>
    <message>
        <source>第 %1 行：受试者ID %2 插入失败，%3</source>
        <translation>Row %1: subject ID %2 was not inserted, %3</translation>
    </message>
</context>
</TS>
